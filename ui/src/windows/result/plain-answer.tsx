import { useEffect, useRef, useState } from 'react';

// An answer too big to typeset, as plain text that scrolls. Laying out megabytes of text at once
// would stall the window as surely as typesetting it, so the text goes in chunk by chunk: the next
// one when the last one shown scrolls into view.
export const CHUNK_CHARS = 8_192;

// Where the chunk that starts at `start` ends: after a line break or a space in its second half when
// there is one, never inside a surrogate pair.
export function chunkEnd(text: string, start: number): number {
  const limit = start + CHUNK_CHARS;
  if (limit >= text.length) return text.length;
  for (const separator of ['\n', ' ']) {
    const at = text.lastIndexOf(separator, limit - 1);
    if (at >= start + CHUNK_CHARS / 2) return at + 1;
  }
  const code = text.charCodeAt(limit - 1);
  return code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit;
}

export function PlainAnswer({ text, reason }: { text: string; reason: string }) {
  const [progress, setProgress] = useState(() => ({ text, ends: [chunkEnd(text, 0)] }));
  // A new text starts again from its first chunk.
  if (progress.text !== text) setProgress({ text, ends: [chunkEnd(text, 0)] });
  const ends = progress.text === text ? progress.ends : [chunkEnd(text, 0)];
  const last = useRef<HTMLDivElement>(null);
  const shown = ends[ends.length - 1]!;

  useEffect(() => {
    if (shown >= text.length || !last.current) return;
    const observer = new IntersectionObserver((entries) => {
      if (!entries.some((entry) => entry.isIntersecting)) return;
      setProgress((before) => (before.text === text ? { text, ends: [...before.ends, chunkEnd(text, shown)] } : before));
    });
    observer.observe(last.current);
    return () => observer.disconnect();
  }, [text, shown]);

  return (
    <div className="result-plain" data-plain={reason}>
      {ends.map((end, i) => (
        <div key={end} ref={i === ends.length - 1 ? last : undefined}>
          {text.slice(i === 0 ? 0 : ends[i - 1], end)}
        </div>
      ))}
    </div>
  );
}

// How much of a service answer is typeset. Parsing Markdown and typesetting TeX run on the page's
// script thread, and all windows share one web process: an answer that is too big, nests too deep or
// holds too much math would stall every window for seconds, or overflow the stack. Past any limit the
// answer is shown as plain text instead. The scan is linear and runs only on text under the size limit.

export const TYPESET_LIMITS = {
  // Characters of the whole answer (10 kB of links, bold and code already take about 200 ms).
  chars: 10_000,
  // Quotes and list levels on one line (indentation counts one level per two columns).
  depth: 24,
  // Emphasis, strikethrough and bracket marks: unmatched runs of them make the parser backtrack.
  inlineMarks: 1_000,
  // Source characters of one formula, of all formulas together, and how many there may be: in
  // WebKitGTK a formula of 400 characters, or 40 small ones, already take 200 ms to typeset.
  formulaChars: 300,
  mathChars: 400,
  formulas: 20,
} as const;

export type TypesetRefusal = 'size' | 'depth' | 'inline' | 'formula' | 'math';

const CONTAINER_MARK = /[ \t]*(?:>|[-*+](?=[ \t]|$)|\d{1,9}[.)](?=[ \t]|$))/y;
const FENCE = /^ {0,3}(?:```|~~~)/;

function lineDepth(line: string): number {
  const indent = /^[ \t]*/.exec(line)![0].replaceAll('\t', '    ').length;
  let marks = 0;
  CONTAINER_MARK.lastIndex = 0;
  while (CONTAINER_MARK.test(line)) marks++;
  return marks + Math.floor(indent / 2);
}

function deepestLine(text: string): number {
  let deepest = 0;
  let fenced = false;
  for (const line of text.split('\n')) {
    if (FENCE.test(line)) fenced = !fenced;
    else if (!fenced) deepest = Math.max(deepest, lineDepth(line));
  }
  return deepest;
}

// The lengths of the formulas: text between unescaped `$` or `$$` delimiters, paired in order.
function formulaLengths(text: string): number[] {
  const delimiters = [...text.matchAll(/(?<!\\)\${1,2}/g)];
  const lengths: number[] = [];
  for (let i = 0; i + 1 < delimiters.length; i += 2) {
    const open = delimiters[i]!;
    lengths.push(delimiters[i + 1]!.index - (open.index + open[0].length));
  }
  return lengths;
}

// Why `text` is shown plain instead of typeset, or null when it is typeset.
export function typesetRefusal(text: string): TypesetRefusal | null {
  if (text.length > TYPESET_LIMITS.chars) return 'size';
  if (deepestLine(text) > TYPESET_LIMITS.depth) return 'depth';
  if ((text.match(/[*_~[\]]/g)?.length ?? 0) > TYPESET_LIMITS.inlineMarks) return 'inline';
  const formulas = formulaLengths(text);
  if (formulas.some((length) => length > TYPESET_LIMITS.formulaChars)) return 'formula';
  if (formulas.length > TYPESET_LIMITS.formulas || formulas.reduce((sum, length) => sum + length, 0) > TYPESET_LIMITS.mathChars) return 'math';
  return null;
}

// Service text drawn as Markdown: GFM (tables, task lists, strikethrough, footnotes, bare links) and
// TeX math through KaTeX with the chemistry macros. The text comes from outside and must not be able
// to run code, load local files or tell anyone that it is being read, nor hold the page's script
// thread for long: past the typesetting limits, or when rendering fails, it is shown as plain text.
import 'katex/contrib/mhchem';

import type { KatexOptions } from 'katex';
import { memo } from 'react';
import Markdown, { defaultUrlTransform, type Components, type UrlTransform } from 'react-markdown';
import rehypeKatex from 'rehype-katex';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';

import { logFromFrontend } from '../../bridge/commands';
import { ErrorBoundary, failureKind } from '../../components/error-boundary';
import { PlainAnswer } from './plain-answer';
import { typesetRefusal } from './typeset-limits';

// A formula is typeset strictly, then again leniently, then shown as its source in this colour with
// the error as tooltip. Trust stays off in both passes (\href, \url, \includegraphics and the HTML
// macros would reach out of the formula): the retry relaxes strictness only. A formula may expand
// macros only so often and draw nothing larger than 20 em, so a short one cannot grow without bound.
const KATEX_OPTIONS: KatexOptions = { trust: false, errorColor: '#cc0000', maxExpand: 500, maxSize: 20 };

interface MarkdownNode {
  type: string;
  position?: { start: { offset?: number } };
  data?: { hProperties?: Record<string, unknown> };
  children?: MarkdownNode[];
}

// `$$…$$` is display math also within a line; the math syntax alone makes only a block fenced by
// lines of `$$` display math, and a one-line `$$…$$` inline.
function remarkDoubleDollarDisplay() {
  return (tree: MarkdownNode, file: { value: unknown }) => {
    const source = String(file.value);
    const visit = (node: MarkdownNode) => {
      const start = node.position?.start.offset;
      if (node.type === 'inlineMath' && start !== undefined && source.startsWith('$$', start))
        node.data = { ...node.data, hProperties: { ...node.data?.hProperties, className: ['language-math', 'math-display'] } };
      node.children?.forEach(visit);
    };
    visit(tree);
  };
}

const REMARK_PLUGINS = [remarkGfm, remarkMath, remarkDoubleDollarDisplay];
const REHYPE_PLUGINS: NonNullable<Parameters<typeof Markdown>[0]['rehypePlugins']> = [[rehypeKatex, KATEX_OPTIONS]];

// Links keep http, https, irc, ircs, mailto, xmpp and relative targets; anything else is emptied.
// An image loads as soon as it renders, so it needs a web address: a file, data or relative source
// would reach into the machine or the bundle.
export const safeUrl: UrlTransform = (url, key, node) => {
  if (node.tagName === 'img' && key === 'src') return /^https?:/i.test(url) ? url : '';
  return defaultUrlTransform(url);
};

const COMPONENTS: Components = {
  // Without a referrer the image's host learns nothing about where it is shown; an image that may
  // not load is its alt text.
  img: ({ src, alt, title }) =>
    src ? <img src={src} alt={alt} title={title} referrerPolicy="no-referrer" /> : <span>{alt}</span>,
};

const logFailure = (error: unknown) => {
  const line = `[Result] Rendering failed (${failureKind(error)}); the text is shown plain`;
  console.error(line, error);
  logFromFrontend(line).catch(() => {});
};

// Raw HTML in the text stays text: without a raw-HTML plugin the renderer turns it into text nodes.
export const MarkdownView = memo(function MarkdownView({ text }: { text: string }) {
  const refusal = typesetRefusal(text);
  if (refusal) return <PlainAnswer text={text} reason={refusal} />;
  return (
    <ErrorBoundary resetKey={text} onFailure={logFailure} fallback={() => <PlainAnswer text={text} reason="failed" />}>
      <Markdown remarkPlugins={REMARK_PLUGINS} rehypePlugins={REHYPE_PLUGINS} urlTransform={safeUrl} components={COMPONENTS}>
        {text}
      </Markdown>
    </ErrorBoundary>
  );
});

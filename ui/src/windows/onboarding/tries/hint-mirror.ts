import { HINT_LABEL_FONT, type MarkerOffsets } from './hint-placement';

// What decides where the text of a box wraps and ends.
const MIRRORED_STYLES = [
  'direction', 'boxSizing', 'width', 'height', 'overflowX', 'overflowY',
  'borderTopWidth', 'borderRightWidth', 'borderBottomWidth', 'borderLeftWidth',
  'paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft',
  'fontStyle', 'fontVariant', 'fontWeight', 'fontStretch', 'fontSize', 'fontSizeAdjust', 'lineHeight', 'fontFamily',
  'textAlign', 'textTransform', 'textIndent', 'textDecoration', 'letterSpacing', 'wordSpacing', 'whiteSpace', 'wordWrap',
] as const;

// Where the end of `text` would be in `box`: a hidden copy of the box with the same text styles,
// off screen, holds the text and a marker after it.
export function measureTextEnd(box: HTMLTextAreaElement, text: string): MarkerOffsets {
  const document = box.ownerDocument;
  const mirror = document.createElement('div');
  const style = box.ownerDocument.defaultView!.getComputedStyle(box);
  for (const property of MIRRORED_STYLES) mirror.style[property] = style[property];
  Object.assign(mirror.style, { position: 'absolute', left: '-9999px', top: '0', visibility: 'hidden' });
  mirror.textContent = text;
  const marker = document.createElement('span');
  marker.textContent = '|';
  mirror.append(marker);
  document.body.append(mirror);
  const offsets = { left: marker.offsetLeft, top: marker.offsetTop, height: marker.offsetHeight };
  mirror.remove();
  return offsets;
}

// The label's text width in the hint's font, null when the page cannot measure it.
export function measureLabel(document: Document, label: string): number | null {
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return null;
  context.font = HINT_LABEL_FONT;
  return context.measureText(label).width;
}

import { describe, expect, test } from 'vitest';

import { DRAG_REGION_ATTRIBUTE, startsDrag } from './drag-region';

// Just enough of an element for `closest` with tag names and one [attribute] selector.
interface FakeElement {
  tag: string;
  attributes: string[];
  parent: FakeElement | null;
  closest(selectors: string): FakeElement | null;
}

function element(tag: string, parent: FakeElement | null, attributes: string[] = []): FakeElement {
  const self: FakeElement = {
    tag,
    attributes,
    parent,
    closest(selectors) {
      const matches = (e: FakeElement) =>
        selectors.split(',').some((s) => {
          const selector = s.trim();
          return selector.startsWith('[') ? e.attributes.includes(selector.slice(1, -1)) : e.tag === selector;
        });
      for (let e: FakeElement | null = self; e; e = e.parent) if (matches(e)) return e;
      return null;
    },
  };
  return self;
}

const header = element('div', element('body', null), [DRAG_REGION_ATTRIBUTE]);
const title = element('span', header);
const close = element('svg', element('button', header));
const link = element('a', header);
const outside = element('p', element('main', null));

describe('a mouse-down moves the window', () => {
  test.each([
    ['on the region itself', header, 0, true],
    ['on text inside it', title, 0, true],
    ['not with another button', title, 2, false],
    ['not on a button inside it', close, 0, false],
    ['not on a link inside it', link, 0, false],
    ['not outside a region', outside, 0, false],
  ])('%s', (_, target, button, expected) => {
    expect(startsDrag({ button, target: target as unknown as EventTarget })).toBe(expected);
  });
});

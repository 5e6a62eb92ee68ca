import { describe, expect, it } from 'vitest';

import { hotkeyLabel } from './hotkey-label';
import { textForBox, withDictatedText } from './dictated-text';

describe('hotkey label', () => {
  it.each([
    [{ key: 'Right Alt', modifiers: [] }, 'Right Alt'],
    [{ key: 'Space', modifiers: ['Left Ctrl', 'Left Shift'] }, 'Left Ctrl + Left Shift + Space'],
    [{ key: '', modifiers: ['Left Alt', 'Left Ctrl'] }, 'Left Alt + Left Ctrl'],
    [{ key: 'Globe', modifiers: [] }, 'Fn'],
    [{ key: 'A', modifiers: ['Globe'] }, 'Fn + A'],
    [{ key: '', modifiers: [] }, 'Alt'],
  ])('%j reads %s', (hotkey, label) => {
    expect(hotkeyLabel(hotkey)).toBe(label);
  });
});

describe('a dictation result in a try box', () => {
  const PASTED = ['pasted'];
  it.each([
    [{ action: 'pasted', text: 'hello' }, PASTED, 'hello'],
    [{ action: 'pasted', text: '' }, PASTED, null],
    [{ action: 'pasted' }, PASTED, null],
    [{ action: 'pasted', text: null }, PASTED, null],
    [{ action: 'replaced', text: 'hello' }, PASTED, null],
    [{ action: 'replaced', text: 'hello' }, ['pasted', 'replaced'], 'hello'],
    [{ action: 'popup', text: 'hello' }, ['pasted', 'replaced'], null],
    [{ action: 'error', text: 'hello' }, ['pasted', 'replaced'], null],
  ])('%j for %j takes %s', (result, actions, text) => {
    expect(textForBox(result, actions)).toBe(text);
  });

  it.each([
    ['already pasted into the box', 'notes: hello there', 'hello', 'append', 'notes: hello there'],
    ['appended after the content', 'notes: ', 'hello', 'append', 'notes: hello'],
    ['into an empty box', '', 'hello', 'append', 'hello'],
    ['replacing the whole content', 'old text', 'new text', 'replace', 'new text'],
    ['replaced text already in the box', 'a new text here', 'new text', 'replace', 'a new text here'],
  ] as const)('%s', (_name, content, text, mode, expected) => {
    expect(withDictatedText(content, text, mode)).toBe(expected);
  });
});

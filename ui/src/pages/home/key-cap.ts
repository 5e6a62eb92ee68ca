export interface Shortcut {
  key?: string | null;
  modifiers?: readonly string[] | null;
}

// The shortcut as its key cap shows it: modifiers and key joined by "+", the Globe key as "Fn".
export function keyCapText({ key, modifiers }: Shortcut): string {
  const names = [...(modifiers ?? []), ...(key ? [key] : [])];
  return names.map((name) => (name === 'Globe' ? 'Fn' : name)).join('+');
}

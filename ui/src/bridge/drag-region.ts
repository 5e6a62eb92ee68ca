import { getCurrentWindow } from './windows';

// Mark an element with this attribute and pressing the primary button on it moves the window.
export const DRAG_REGION_ATTRIBUTE = 'data-drag-region';

// Controls keep their own clicks even inside a drag region.
const INTERACTIVE = 'button, a, input, textarea, select';

export function startsDrag(event: Pick<MouseEvent, 'button' | 'target'>): boolean {
  if (event.button !== 0) return false;
  const target = event.target as Element | null;
  if (!target || typeof target.closest !== 'function') return false;
  if (!target.closest(`[${DRAG_REGION_ATTRIBUTE}]`)) return false;
  return target.closest(INTERACTIVE) === null;
}

// Installs one mouse-down listener on the document; returns its removal.
export function installDragRegions(root: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (!startsDrag(event)) return;
    event.preventDefault();
    getCurrentWindow()
      .startDragging()
      .catch((error: unknown) => console.error('[Window] start dragging failed:', error));
  };
  root.addEventListener('mousedown', onMouseDown);
  return () => root.removeEventListener('mousedown', onMouseDown);
}

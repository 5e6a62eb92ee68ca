// Where the command try's pointer hint stands: right of the end of the text in the box, or, when
// its label would not fit there, under the text at the box's left.

// Where a marker character placed right after the text sits, relative to the box.
export interface MarkerOffsets {
  left: number;
  top: number;
  height: number;
}

export interface HintPlacement {
  left: number;
  top: number;
  // Below the text: the arrow points up and bobs vertically.
  overflow: boolean;
}

export const HINT_LABEL_FONT = 'bold 14px ui-sans-serif, system-ui, sans-serif';
const UNMEASURED_LABEL_WIDTH = 120;

// The label with its arrow and padding; a page that cannot measure text gets a fair guess.
export const hintLabelWidth = (measuredText: number | null) => (measuredText === null ? UNMEASURED_LABEL_WIDTH : measuredText + 40);

export function placeHint(marker: MarkerOffsets, labelWidth: number, boxClientWidth: number): HintPlacement {
  const left = marker.left + 50;
  if (left + labelWidth > boxClientWidth + 20) return { left: 25, top: marker.top + marker.height + 40, overflow: true };
  return { left, top: marker.top + 20 + marker.height / 2, overflow: false };
}

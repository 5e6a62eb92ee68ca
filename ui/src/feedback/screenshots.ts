export const MAX_SCREENSHOTS = 5;
const MAX_SIDE = 1024;
const JPEG_QUALITY = 0.7;

// A screenshot of the form: its JPEG, and once uploaded its address on the site. A failed upload
// stays attached and marked until it is removed or uploaded again.
export interface Screenshot {
  dataUrl: string;
  address?: string;
  failed?: boolean;
}

// The size a picture is sent at: the longer side at most 1024 px, the other in proportion.
export function scaledSize(width: number, height: number): { width: number; height: number } {
  const longer = Math.max(width, height);
  if (longer <= MAX_SIDE) return { width, height };
  const shorter = Math.round((Math.min(width, height) * MAX_SIDE) / longer);
  return width >= height ? { width: MAX_SIDE, height: shorter } : { width: shorter, height: MAX_SIDE };
}

async function toJpegDataUrl(file: File): Promise<string> {
  const bitmap = await createImageBitmap(file);
  try {
    const { width, height } = scaledSize(bitmap.width, bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('no 2d canvas');
    context.drawImage(bitmap, 0, 0, width, height);
    return canvas.toDataURL('image/jpeg', JPEG_QUALITY);
  } finally {
    bitmap.close();
  }
}

// The picked files that still fit, as JPEGs in the picker's order; one unreadable file drops the
// whole pick.
export async function convertPick(files: readonly File[], attached: number): Promise<string[]> {
  const taken = files.slice(0, Math.max(0, MAX_SCREENSHOTS - attached));
  try {
    return await Promise.all(taken.map(toJpegDataUrl));
  } catch (error) {
    console.warn('[Feedback] Failed to read screenshots:', error);
    return [];
  }
}

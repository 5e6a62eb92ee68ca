// Uploading one screenshot to the site, as the page's own request.

export type UploadResult = { address: string } | { failure: 'network' | 'service' };

function dataUrlBytes(dataUrl: string): Blob {
  const [head, base64 = ''] = dataUrl.split(',', 2);
  const type = /^data:([^;,]+)/.exec(head ?? '')?.[1] ?? 'image/jpeg';
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

export async function uploadScreenshot(
  dataUrl: string,
  site: string,
  now: () => number = Date.now,
  fetchFn: typeof fetch = fetch,
): Promise<UploadResult> {
  const form = new FormData();
  form.append('file', dataUrlBytes(dataUrl), `feedback_${now()}.jpg`);
  let response: Response;
  try {
    response = await fetchFn(`${site}/api/uploadImage`, { method: 'POST', body: form });
  } catch (error) {
    console.error('[Feedback] Image upload error:', error);
    return { failure: 'network' };
  }
  if (!response.ok) {
    console.error('[Feedback] Image upload failed:', response.status);
    return { failure: 'service' };
  }
  try {
    const answer = (await response.json()) as { errCode?: unknown; data?: unknown };
    if (answer.errCode !== 0 || typeof answer.data !== 'string' || answer.data === '') {
      console.error('[Feedback] Image upload server error:', answer);
      return { failure: 'service' };
    }
    return { address: `${site}/api/book/image/imageBase64/${answer.data}` };
  } catch (error) {
    console.error('[Feedback] Image upload error:', error);
    return { failure: 'service' };
  }
}

// The site's authorize page as the browser sign-in opens it: the ticket, the link back into the
// program and an encrypted description of this client.
import Base64 from 'crypto-js/enc-base64';
import Utf8 from 'crypto-js/enc-utf8';
import AES from 'crypto-js/aes';
import ECB from 'crypto-js/mode-ecb';
import Pkcs7 from 'crypto-js/pad-pkcs7';

// A build setting (TOVI_AUTH_PAYLOAD_KEY) that ships in the bundle: anyone can read it, so the
// payload carries nothing secret.
export const AUTH_PAYLOAD_KEY: string = __TOVI_AUTH_PAYLOAD_KEY__;

// Until the app-information command has answered.
export const UNKNOWN_VERSION = '1.0.0';

export interface ClientDescription {
  name: string;
  version: string;
  ts: number;
}

// The members in this order, without spaces.
export function signInPayload({ name, version, ts }: ClientDescription): string {
  return JSON.stringify({ name, version, platform: 'Desktop', ts });
}

// AES-128-ECB with PKCS#7 padding, Base64 of the ciphertext alone. The key goes in as bytes: a
// string key would be taken as a passphrase and give another cipher text.
export function encryptPayload(plaintext: string, key: string = AUTH_PAYLOAD_KEY): string {
  const encrypted = AES.encrypt(Utf8.parse(plaintext), Utf8.parse(key), { mode: ECB, padding: Pkcs7 });
  return encrypted.ciphertext.toString(Base64);
}

export const signInRedirect = (scheme: string) => `${scheme}://auth`;

// NOTE: the ticket id is escaped like the other two values. Sent raw, an id holding "&", "#", "+",
// "=" or a space would change the query; ordinary ids come out the same either way.
export function authorizeUrl(siteBaseUrl: string, ticketId: string, redirect: string, payload: string): string {
  const page = siteBaseUrl.endsWith('/') ? `${siteBaseUrl}authorize` : `${siteBaseUrl}/authorize`;
  const query = [
    ['ticketId', ticketId],
    ['redirect_uri', redirect],
    ['payload', payload],
  ]
    .map(([name, value]) => `${name}=${encodeURIComponent(value!)}`)
    .join('&');
  return `${page}?${query}`;
}

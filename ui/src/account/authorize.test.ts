import { createCipheriv, createDecipheriv } from 'node:crypto';
import { describe, expect, it } from 'vitest';

import { authPayloadKeyDefine } from '../../vite.config';
import { AUTH_PAYLOAD_KEY, authorizeUrl, encryptPayload, signInPayload, signInRedirect } from './authorize';

const nodeEncrypt = (plaintext: string, key: string) => {
  const cipher = createCipheriv('aes-128-ecb', Buffer.from(key, 'utf8'), null);
  return Buffer.concat([cipher.update(plaintext, 'utf8'), cipher.final()]).toString('base64');
};
const nodeDecrypt = (base64: string, key: string) => {
  const decipher = createDecipheriv('aes-128-ecb', Buffer.from(key, 'utf8'), null);
  return Buffer.concat([decipher.update(base64, 'base64'), decipher.final()]).toString('utf8');
};

describe('sign-in payload', () => {
  it('is built with the default key unless the build names another', () => {
    expect(AUTH_PAYLOAD_KEY).toBe('Tq7vRb2NwLx9ZpHc');
  });

  it('matches the known vector of the default key', () => {
    const payload = signInPayload({ name: 'Palvex Tovi', version: '0.1.20', ts: 1700000000000 });
    expect(payload).toBe('{"name":"Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":1700000000000}');
    expect(encryptPayload(payload)).toBe(
      'TW/Z2oEH+huMC2sNZuZJZPwOMpWou8i91rO/3yq2cokNfsCv90p8I1cPhfGYMxEteus5M2NXpBBzH7isj3INp6E/6RvZi2HH0loymKsYWRhEklDCm8ThISp4mPJyxlE9',
    );
  });

  it.each([
    ['the built name and version', 'Palvex Tovi', '0.1.20', AUTH_PAYLOAD_KEY],
    // 80 bytes: PKCS#7 adds a whole block of padding.
    ['a plaintext of whole blocks', 'Palvex Tovi', '1.0.0', AUTH_PAYLOAD_KEY],
    ['a name outside ASCII', 'Palvex 语音 Tovi é', '0.1.20', AUTH_PAYLOAD_KEY],
    ['another key', 'Palvex Tovi', '0.1.20', '0123456789abcdef'],
  ])('%s encrypts as Node does and decrypts back', (_name, name, version, key) => {
    const plaintext = signInPayload({ name, version, ts: 1700000000000 });
    const encrypted = encryptPayload(plaintext, key);
    expect(encrypted).toBe(nodeEncrypt(plaintext, key));
    expect(nodeDecrypt(encrypted, key)).toBe(plaintext);
  });

  it('whole blocks get a block of padding', () => {
    const plaintext = signInPayload({ name: 'Palvex Tovi', version: '1.0.0', ts: 1700000000000 });
    expect(Buffer.byteLength(plaintext)).toBe(80);
    expect(Buffer.from(encryptPayload(plaintext), 'base64')).toHaveLength(96);
  });
});

describe('payload key build setting', () => {
  it.each([
    [undefined, 'Tq7vRb2NwLx9ZpHc'],
    ['', 'Tq7vRb2NwLx9ZpHc'],
    ['0123456789abcdef', '0123456789abcdef'],
  ])('%j builds with %s', (value, key) => {
    expect(authPayloadKeyDefine(value)).toEqual({ __TOVI_AUTH_PAYLOAD_KEY__: JSON.stringify(key) });
  });

  it.each(['short', '0123456789abcdefg', 'Tq7vRb2NwLx9ZpHé'])('%j fails the build', (value) => {
    expect(() => authPayloadKeyDefine(value)).toThrow('TOVI_AUTH_PAYLOAD_KEY must be 16 ASCII characters');
  });
});

describe('authorize URL', () => {
  const payload = encryptPayload(signInPayload({ name: 'Palvex Tovi', version: '0.1.20', ts: 1700000000000 }));
  const redirect = signInRedirect('qorn-tovi');

  it.each([
    ['https://site.example', 'ab12'],
    ['https://site.example/', 'ab12'],
    ['https://site.example/base', 'a&payload=x#y'],
    ['https://site.example/base/', 't+1/2=3'],
    ['https://site.example', 'tïcket 票'],
  ])('%s with ticket %j', (base, ticketId) => {
    const url = new URL(authorizeUrl(base, ticketId, redirect, payload));
    expect(url.origin + url.pathname).toBe(`${base.replace(/\/$/, '')}/authorize`);
    expect([...url.searchParams]).toEqual([
      ['ticketId', ticketId],
      ['redirect_uri', 'qorn-tovi://auth'],
      ['payload', payload],
    ]);
  });

  it('leaves an ordinary ticket id as it is', () => {
    expect(authorizeUrl('https://site.example', 'ab12-X_9', 'qorn-tovi://auth', 'a+b/c=')).toBe(
      'https://site.example/authorize?ticketId=ab12-X_9&redirect_uri=qorn-tovi%3A%2F%2Fauth&payload=a%2Bb%2Fc%3D',
    );
  });
});

// The command authority of the real program, resolved from the same data (config/permissions.json
// and config/capabilities.json): which plugin command each window may call, and the URLs an
// URL-taking command may reach.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

interface PluginManifest {
  commands: string[];
  default: string[];
  extra?: Record<string, { commands: string[]; scope?: { allow?: { url: string }[] } }>;
}

type Grant = string | { identifier: string; allow?: { url: string }[] };

interface Capabilities {
  capabilities: { identifier: string; windows: string[]; permissions: Grant[] }[];
  main_only: { command: string; scope?: string }[];
}

interface Admitted {
  windows: Set<string>;
  urls?: string[]; // a command scope: the URLs it may reach
}

export const CONFIG_FOLDER = fileURLToPath(new URL('../../config', import.meta.url));

// "*" stands for any run of characters.
export function globMatches(pattern: string, text: string): boolean {
  const expression = pattern.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*');
  return new RegExp(`^${expression}$`, 's').test(text);
}

interface UrlParts {
  scheme: string;
  authority: boolean;
  host: string;
  port: string; // empty when absent or the scheme's default
  endsAfterHost: boolean;
  path: string;
}

const DEFAULT_PORTS: Record<string, string> = { http: '80', https: '443' };

// A URL or a pattern in parts, as the framework compares them; null when it is not one.
function splitUrl(text: string, pattern: boolean): UrlParts | null {
  if (/[\x00-\x20\x7f\\]/.test(text)) return null;
  const scheme = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(text);
  if (!scheme) return null;
  const parts: UrlParts = { scheme: scheme[1]!.toLowerCase(), authority: false, host: '', port: '', endsAfterHost: false, path: '' };
  let rest = text.slice(scheme[0].length);
  if (!rest.startsWith('//')) return { ...parts, path: rest };
  rest = rest.slice(2);
  const end = rest.search(/[/?#]/);
  let authority = end < 0 ? rest : rest.slice(0, end);
  const path = end < 0 ? '' : rest.slice(end).split(/[?#]/)[0]!;
  authority = authority.slice(authority.lastIndexOf('@') + 1);
  const colon = authority.lastIndexOf(':');
  const bracket = authority.lastIndexOf(']');
  const hasPort = colon >= 0 && colon > bracket;
  const host = hasPort ? authority.slice(0, colon) : authority;
  const port = hasPort ? authority.slice(colon + 1) : '';
  if (!host || !(pattern ? /^[0-9*]*$/ : /^[0-9]*$/).test(port)) return null;
  return {
    ...parts,
    authority: true,
    host: host.toLowerCase(),
    port: port === DEFAULT_PORTS[parts.scheme] ? '' : port,
    endsAfterHost: end < 0,
    path: path || '/',
  };
}

// By components: scheme exactly; host, port and path as globs; a pattern ending after the host
// admits any path ("http://*"); "mailto:*" globs what follows the colon.
export function urlMatches(pattern: string, url: string): boolean {
  const want = splitUrl(pattern, true);
  const have = splitUrl(url, false);
  if (!want || !have || want.scheme !== have.scheme || want.authority !== have.authority) return false;
  if (!want.authority) return globMatches(want.path, have.path);
  if (!globMatches(want.host, have.host)) return false;
  return want.endsAfterHost || (globMatches(want.port, have.port) && globMatches(want.path, have.path));
}

export class CommandAuthority {
  private admitted = new Map<string, Admitted>();
  private denied = new Set<string>();
  private globalScopes = new Map<string, string[]>();

  constructor(
    private readonly catalogue: Record<string, PluginManifest>,
    capabilities: Capabilities,
    siteHost: string,
  ) {
    for (const capability of capabilities.capabilities)
      for (const grant of capability.permissions) {
        const identifier = typeof grant === 'string' ? grant : grant.identifier;
        const urls = typeof grant === 'string' ? undefined : grant.allow?.map((a) => a.url.replace('{site_host}', siteHost));
        this.grant(identifier, capability.windows, urls);
      }
    for (const entry of capabilities.main_only) this.admit(entry.command, ['main'], undefined);
  }

  static fromConfig(folder = CONFIG_FOLDER, siteHost = 'tovi.invalid'): CommandAuthority {
    const read = (name: string) => JSON.parse(readFileSync(resolve(folder, name), 'utf8'));
    return new CommandAuthority(read('permissions.json'), read('capabilities.json'), siteHost);
  }

  // The refusal text for `key` called from window `label`, or null when the call is admitted.
  check(key: string, label: string, args: Record<string, unknown>): string | null {
    const refused = `${key} is not allowed in window "${label}"`;
    const admitted = this.admitted.get(key);
    if (!admitted || this.denied.has(key) || !admitted.windows.has(label)) return refused;
    const plugin = key.slice('plugin:'.length, key.indexOf('|'));
    const urls = admitted.urls ?? this.globalScopes.get(plugin);
    // open_url names it at the top; fetch inside its request description.
    const url = args.url ?? (args.clientConfig as { url?: unknown } | undefined)?.url;
    if (urls && typeof url === 'string' && !urls.some((pattern) => urlMatches(pattern, url))) return refused;
    return null;
  }

  // "core:window:allow-center", "core:default", "opener:default"
  private grant(permission: string, windows: string[], urls: string[] | undefined) {
    const split = permission.lastIndexOf(':');
    const pluginKey = permission.slice(0, split);
    const identifier = permission.slice(split + 1);
    const manifest = this.catalogue[pluginKey];
    if (!manifest) throw new Error(`unknown plugin in grant ${permission}`);
    if (identifier === 'default') {
      for (const member of manifest.default)
        this.grant(member.includes(':') ? member : `${pluginKey}:${member}`, windows, urls);
      return;
    }
    const extra = manifest.extra?.[identifier];
    if (extra) {
      if (extra.scope?.allow) this.globalScopes.set(pluginKey.replace(/^core:/, ''), extra.scope.allow.map((a) => a.url));
      for (const command of extra.commands) this.admit(this.key(pluginKey, command), windows, urls);
      return;
    }
    const named = (prefix: string) => manifest.commands.find((c) => `${prefix}${c.replace(/_/g, '-')}` === identifier);
    const allowed = named('allow-');
    const denied = named('deny-');
    if (allowed) this.admit(this.key(pluginKey, allowed), windows, urls);
    else if (denied) this.denied.add(this.key(pluginKey, denied));
    else throw new Error(`unknown permission ${permission}`);
  }

  private key(pluginKey: string, command: string) {
    return `plugin:${pluginKey.replace(/^core:/, '')}|${command}`;
  }

  private admit(key: string, windows: string[], urls: string[] | undefined) {
    const admitted = this.admitted.get(key) ?? { windows: new Set<string>() };
    for (const window of windows) admitted.windows.add(window);
    if (urls) admitted.urls = urls;
    this.admitted.set(key, admitted);
  }
}

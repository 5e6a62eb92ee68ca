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
    if (urls && typeof args.url === 'string' && !urls.some((pattern) => globMatches(pattern, args.url as string)))
      return refused;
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

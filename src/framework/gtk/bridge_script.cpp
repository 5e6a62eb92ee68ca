#include "framework/gtk/bridge_script.h"

#include "base/json_values.h"
#include "framework/json.h"

namespace tovi::framework::gtk {

namespace {

// window.__tovi_bridge:
//   label, platform            this window's label and the OS, fixed by the native side
//   siteUrl                    the web site to use instead of the built-in one, or null
//   invoke(cmd, args)          a promise: resolves with the answer's value, rejects with its raw error
//   registerCallback(fn, once) an id the native side calls back (event listeners)
//   unregisterCallback(id)
//   deliver(id, message)       called by the native side; unknown ids are ignored
constexpr char const* bridge_body = R"JS(
  const callbacks = new Map();
  let nextCallback = 1;
  const post = window.webkit.messageHandlers.tovi;
  const bridge = {
    label: metadata.label,
    platform: metadata.platform,
    siteUrl: metadata.siteUrl,
    invoke(cmd, args = {}) {
      return post.postMessage(JSON.stringify({ cmd, args })).then((reply) => {
        const envelope = JSON.parse(reply);
        if (envelope.ok) return envelope.value;
        throw envelope.error;
      });
    },
    registerCallback(fn, once = false) {
      const id = nextCallback++;
      callbacks.set(id, (message) => {
        if (once) callbacks.delete(id);
        fn(message);
      });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    deliver(id, message) {
      const callback = callbacks.get(id);
      if (callback) callback(message);
    },
  };
  Object.defineProperty(window, '__tovi_bridge', { value: Object.freeze(bridge), writable: false, configurable: false });
)JS";

}  // namespace

std::string bridge_script(PageMetadata const& page)
{
    Json const metadata{
        {"label", page.label}, {"platform", page.platform}, {"siteUrl", json_or_null<Json>(page.site_url)}};
    return "(() => {\n  const metadata = " + dump_json(metadata) + ";" + bridge_body + "})();\n";
}

}  // namespace tovi::framework::gtk

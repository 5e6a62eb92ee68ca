// Until the web UI is built into the program, each window only reports that its page loaded.
// A file of its own: the pages' content-security policy runs no inline script.
window.addEventListener('DOMContentLoaded', () => {
  const bridge = window.__tovi_bridge;
  if (bridge) bridge.invoke('log_from_frontend', { message: `page loaded in ${bridge.label}` });
});

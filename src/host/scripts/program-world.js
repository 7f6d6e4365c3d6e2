// Set up in the program's world on every top document, after qwebchannel.js: the channel to
// the program, which also carries the frames' reports.
(function() {
  if (window.__ondrelReady) return;
  window.__ondrelReady = true;
  new QWebChannel(qt.webChannelTransport, function(channel) {
    var bridge = channel.objects.ondrelBridge;
    window.__ondrelExternal = channel.objects.external || null;
    window.__ondrelBridge = bridge;
    (window.__ondrelQueued || []).forEach(function(q) { bridge[q[0]](q[1]); });
    window.__ondrelQueued = [];
  });
  // The page's window moves and sizes, reported by the page world's stand-ins.
  document.addEventListener('ondrel-window', function(e) {
    var detail = typeof e.detail === 'string' ? e.detail : '';
    var bridge = window.__ondrelBridge;
    if (bridge) bridge.windowRequest(detail);
    else (window.__ondrelQueued = window.__ondrelQueued || []).push(['windowRequest', detail]);
  });
  // Page scripts ask the program through a DOM event carrying JSON; the answer comes back the same way.
  document.addEventListener('ondrel-external', function(e) {
    var request;
    try { request = JSON.parse(e.detail); } catch (x) { return; }
    var ext = window.__ondrelExternal;
    function answer(result) {
      document.dispatchEvent(new CustomEvent('ondrel-external-result',
        { detail: JSON.stringify({ id: request.id, result: result === undefined ? null : result }) }));
    }
    if (!ext || typeof request.name !== 'string') { answer(null); return; }
    ext.invoke(request.name, Array.isArray(request.args) ? request.args : [], answer);
  });
})();

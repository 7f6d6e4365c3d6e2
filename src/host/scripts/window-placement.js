// Set up in the page's world of the top-level document: window.moveTo, moveBy, resizeTo and
// resizeBy keep their own checks and also tell the program what was asked, with the numbers
// converted as the engine converts them.
(function() {
  ['moveTo', 'moveBy', 'resizeTo', 'resizeBy'].forEach(function(op) {
    var original = window[op];
    if (typeof original !== 'function') return;
    window[op] = function(a, b) {
      var result = original.apply(window, arguments);
      document.dispatchEvent(new CustomEvent('ondrel-window', { detail: JSON.stringify({ op: op, a: a | 0, b: b | 0 }) }));
      return result;
    };
  });
})();

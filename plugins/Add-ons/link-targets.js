// ==Add-on==
// @name        Link Targets
// @description Shows where a link leads in a small label beside it while the pointer is over it.
// @id          {6F1C2A4E-8B3D-4E5F-9A7C-1D2E3F4A5B6C}
// @match       *://*/*
// @run-at      document-end
// ==/Add-on==
(function() {
  'use strict';
  var label = document.createElement('div');
  label.style.cssText = 'position:fixed;z-index:2147483647;max-width:60vw;padding:2px 6px;' +
    'font:12px sans-serif;color:#fff;background:rgba(40,40,40,.9);border-radius:3px;' +
    'pointer-events:none;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;display:none';
  label.setAttribute('data-ondrel-addon', 'link-targets');
  (document.body || document.documentElement).appendChild(label);
  document.addEventListener('mouseover', function(e) {
    var link = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!link) { label.style.display = 'none'; return; }
    label.textContent = link.href;
    var box = link.getBoundingClientRect();
    label.style.left = Math.max(0, Math.min(box.left, window.innerWidth - 200)) + 'px';
    label.style.top = (box.bottom + 22 < window.innerHeight ? box.bottom + 4 : Math.max(0, box.top - 20)) + 'px';
    label.style.display = 'block';
  }, true);
  document.addEventListener('scroll', function() { label.style.display = 'none'; }, true);
})();

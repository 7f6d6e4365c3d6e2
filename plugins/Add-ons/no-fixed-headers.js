// ==Add-on==
// @name        No Fixed Headers
// @description Lets the bars that a page pins to the top or bottom of the window scroll away with the page.
// @id          {A2B4C6D8-1E3F-4A5B-8C7D-9E0F1A2B3C4D}
// @match       http://*/*
// @match       https://*/*
// @run-at      document-end
// ==/Add-on==
(function() {
  'use strict';
  function unpin(root) {
    var all = root.querySelectorAll('body *');
    for (var i = 0; i < all.length; ++i) {
      var style = getComputedStyle(all[i]);
      if (style.position !== 'fixed' && style.position !== 'sticky') continue;
      var box = all[i].getBoundingClientRect();
      // Bars along the top or bottom edge, not dialogs in the middle.
      var atEdge = box.top <= 1 || box.bottom >= window.innerHeight - 1;
      if (atEdge && box.width >= window.innerWidth * 0.5 && box.height < window.innerHeight * 0.4) {
        all[i].style.setProperty('position', 'absolute', 'important');
        all[i].setAttribute('data-ondrel-unpinned', '');
      }
    }
  }
  unpin(document);
  setTimeout(function() { unpin(document); }, 1500);
})();

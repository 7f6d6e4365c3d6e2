// The address of the picture at a point (CSS pixels of the top document), through frames whose
// documents this world can reach; an empty text when there is none. The program calls the
// function with the point.
(function(x, y) {
  var doc = document, el = null;
  for (var depth = 0; depth < 16; ++depth) {
    el = doc.elementFromPoint(x, y);
    if (!el) return '';
    var tag = el.tagName ? el.tagName.toUpperCase() : '';
    if (tag !== 'IFRAME' && tag !== 'FRAME') break;
    var inner = null;
    try { inner = el.contentDocument; } catch (e) {}
    if (!inner) return '';
    var box = el.getBoundingClientRect();
    x -= box.left + el.clientLeft;
    y -= box.top + el.clientTop;
    doc = inner;
  }
  if (!el || el.localName !== 'img') return '';
  return el.currentSrc || el.src || '';
})

// What the program reads of a document: its address, encoding, type, link elements, and the
// XML of a feed that the engine shows as text or as its XML tree.
(function() {
  var d = document, r = { url: d.URL, charset: d.characterSet || '', contentType: d.contentType || '',
                          links: [], rawXml: false, xml: '' };
  var isHtml = (typeof HTMLDocument !== 'undefined') && (d instanceof HTMLDocument);
  if (isHtml) {
    var ls = d.getElementsByTagName('link');
    for (var i = 0; i < ls.length; ++i) {
      var l = ls[i];
      r.links.push({ rel: l.getAttribute('rel') || '', type: l.getAttribute('type') || '',
                     title: l.getAttribute('title') || '', href: l.getAttribute('href') || '',
                     hasHref: l.hasAttribute('href') });
    }
    // A feed shown as plain text: one PRE holding the XML.
    var b = d.body;
    if (b && b.children.length === 1 && b.firstElementChild.tagName === 'PRE' &&
        (/xml/i.test(r.contentType) || /^text\/plain$/i.test(r.contentType))) {
      var text = b.firstElementChild.textContent;
      var parsed = new DOMParser().parseFromString(text, 'application/xml');
      if (parsed.documentElement && !parsed.getElementsByTagName('parsererror').length) {
        r.rawXml = true;
        r.xml = new XMLSerializer().serializeToString(parsed.documentElement);
      }
    }
  } else if (d.documentElement) {
    // The engine's XML tree view keeps the original document in a hidden element.
    var source = d.getElementById('webkit-xml-viewer-source-xml');
    var root = source ? source.firstElementChild : d.documentElement;
    if (root) {
      r.rawXml = true;
      r.xml = new XMLSerializer().serializeToString(root);
    }
  }
  // A big feed's XML waits here and is read in parts, so that no one answer holds up the program.
  if (r.xml.length > 262144) {
    window.__ondrelSnapshotXml = r.xml;
    r.xmlLength = r.xml.length;
    r.xml = '';
  }
  return r;
})()

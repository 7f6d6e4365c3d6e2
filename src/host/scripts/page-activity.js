// What putting the page to sleep would lose, through the frames whose documents this world
// can reach: form fields changed and not sent (unsentInput), media playing (playingMedia).
(function() {
  var skipped = {hidden: 1, submit: 1, button: 1, reset: 1, image: 1};
  function fieldChanged(el) {
    if (el.disabled) return false;
    if (el.localName === 'select') {
      for (var i = 0; i < el.options.length; ++i)
        if (el.options[i].selected !== el.options[i].defaultSelected) return true;
      return false;
    }
    if (el.localName === 'textarea') return el.value !== el.defaultValue;
    var type = (el.type || '').toLowerCase();
    if (type === 'checkbox' || type === 'radio') return el.checked !== el.defaultChecked;
    if (type === 'file') return !!(el.files && el.files.length);
    if (skipped[type]) return false;
    return el.value !== el.defaultValue;
  }
  function editedText(doc) {
    var active = doc.activeElement;
    return !!(active && active.isContentEditable && active.textContent.trim() !== '');
  }
  var result = {unsentInput: false, playingMedia: false};
  var documents = [document];
  for (var d = 0; d < documents.length && d < 64; ++d) {
    var doc = documents[d];
    var fields = doc.querySelectorAll('input, textarea, select');
    for (var f = 0; f < fields.length && !result.unsentInput; ++f)
      if (fieldChanged(fields[f])) result.unsentInput = true;
    if (editedText(doc)) result.unsentInput = true;
    var media = doc.querySelectorAll('video, audio');
    for (var m = 0; m < media.length; ++m)
      if (!media[m].paused && !media[m].ended) result.playingMedia = true;
    var frames = doc.querySelectorAll('iframe, frame');
    for (var k = 0; k < frames.length; ++k) {
      var inner = null;
      try { inner = frames[k].contentDocument; } catch (e) {}
      if (inner) documents.push(inner);
    }
  }
  return result;
})()

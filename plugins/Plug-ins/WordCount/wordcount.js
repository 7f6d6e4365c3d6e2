<script language="JavaScript">
// Counts the words and characters of the selection, or of the page when nothing is selected.
(function() {
  var selected = String(window.getSelection ? window.getSelection() : '');
  var text = selected.trim() ? selected : (document.body ? document.body.innerText : '');
  var words = text.split(/\s+/).filter(function(w) { return /[\p{L}\p{N}]/u.test(w); }).length;
  var characters = text.replace(/\s/g, '').length;
  alert((selected.trim() ? 'Selection' : 'Page') + ': ' + words + ' words, ' + characters + ' characters (without spaces).');
})();
</script>

<script language="JavaScript">
// Lists the open pages and switches to the one chosen. Runs only during the button's click,
// with the identifier the browser puts in place of the marker below.
(function() {
  var id = [%Secure_Script_ID%];
  var count = external.gettabcount(id);
  var active = external.getactivetabidx(id);
  var lines = [];
  for (var i = 0; i < count; ++i) {
    var title = '';
    try {
      var page = external.gettabwin(id, i);
      title = page.document.title || page.location.href;
    } catch (e) {
      title = '(no document)';
    }
    if (title.length > 70) title = title.substring(0, 67) + '...';
    lines.push((i + 1) + (i === active ? ' * ' : '   ') + title);
  }
  var answer = prompt('Open pages:\n\n' + lines.join('\n') + '\n\nSwitch to page number:', String(active + 1));
  if (answer === null) return;
  var chosen = parseInt(answer, 10);
  if (chosen >= 1 && chosen <= count) external.setactivetab(id, chosen - 1);
})();
</script>

// The editor page benchmark's baseline: the record's sentences as plain
// paragraphs, read from the same bridge, with the same two messages.
new QWebChannel(qt.webChannelTransport, function (channel) {
  var bridge = channel.objects.webobj;
  bridge.jsMessage('loading', '');
  var rows = document.createDocumentFragment();
  (bridge.content ? JSON.parse(bridge.content) : []).forEach(function (sentence) {
    var p = document.createElement('p');
    p.textContent = sentence.content;
    rows.appendChild(p);
  });
  document.getElementById('lines').appendChild(rows);
  bridge.jsMessage('loaded', '');
});

// Shared by the editor pages: the guarded bridge call, the reading and
// writing of sentence text, sentence times and the one-line title. The
// pages hold the bridge to the program, so text from the server is never
// markup to them: a stored sentence is text whose line breaks are "<br>"
// and whose "<", ">" and "&" may be escaped as entities. The pages show it
// as text nodes (any other tag shows as the characters it is written with)
// and write it back in the same form, so a saved sentence loads again
// exactly as it was shown.
(function (global) {
  'use strict';

  // Calls slot name of the bridge. A page must go on whatever the bridge
  // does, so a missing bridge or an error in the call is only logged.
  function callBridge(bridge, name, args) {
    try {
      if (bridge && typeof bridge[name] === 'function')
        bridge[name].apply(bridge, args || []);
    } catch (e) {
      global.console.warn('bridge call ' + name + ' failed: ' + e);
    }
  }

  var LINE_BREAKS = /<br\s*\/?>|(?:\r?\n)+/i;
  var parser = new global.DOMParser();

  // Entities to characters. With every "<" escaped first there is no tag to
  // parse, and the parser's document is inert in any case.
  function decodeEntities(text) {
    if (text.indexOf('&') < 0)
      return text;
    return parser.parseFromString(text.replace(/</g, '&lt;'), 'text/html').body.textContent;
  }

  // The lines of a stored sentence.
  function toLines(stored) {
    var text = stored === undefined || stored === null ? '' : String(stored);
    return text.split(new RegExp(LINE_BREAKS.source, 'gi')).map(decodeEntities);
  }

  // The lines of an edited element: its text, with <br> and the edges of
  // blocks (what the editing engine makes of Enter) as line breaks.
  var BLOCK = /^(DIV|P|LI|PRE|BLOCKQUOTE|H[1-6])$/;
  function linesOf(element) {
    var lines = [''];
    var pendingBreak = false; // a block ended: the next text starts a line
    function text(data) {
      data.split(/(?:\r?\n)+/).forEach(function (part, i) {
        if (i > 0) {
          lines.push('');
          pendingBreak = false;
        }
        if (part === '')
          return;
        if (pendingBreak)
          lines.push('');
        pendingBreak = false;
        lines[lines.length - 1] += part;
      });
    }
    function blockEdge() {
      if (lines[lines.length - 1] !== '')
        pendingBreak = true;
    }
    (function walk(node) {
      for (var child = node.firstChild; child; child = child.nextSibling) {
        if (child.nodeType === Node.TEXT_NODE) {
          text(child.data);
        } else if (child.nodeType === Node.ELEMENT_NODE) {
          if (child.tagName === 'BR') {
            lines.push('');
            pendingBreak = false;
          } else if (BLOCK.test(child.tagName)) {
            blockEdge();
            walk(child);
            blockEdge();
          } else {
            walk(child);
          }
        }
      }
    })(element);
    // A line break at the very end shows nothing (the editing engine adds
    // one after Enter on the last line), so it is no part of the text.
    if (lines.length > 1 && lines[lines.length - 1] === '')
      lines.pop();
    return lines;
  }

  function escapeText(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  // The stored form of lines.
  function fromLines(lines) {
    return lines.map(escapeText).join('<br>');
  }

  // Children for a Vue render function: text nodes with <br> between them.
  function renderLines(h, lines) {
    var children = [];
    for (var i = 0; i < lines.length; ++i) {
      if (i > 0)
        children.push(h('br'));
      if (lines[i] !== '')
        children.push(lines[i]);
    }
    return children;
  }

  // Fills element with lines as text nodes with <br> between them.
  function appendLines(element, lines) {
    for (var i = 0; i < lines.length; ++i) {
      if (i > 0)
        element.appendChild(document.createElement('br'));
      if (lines[i] !== '')
        element.appendChild(document.createTextNode(lines[i]));
    }
  }

  // A time counts when it is a number or a string holding one.
  function isNumeric(value) {
    if (typeof value === 'number')
      return isFinite(value);
    return typeof value === 'string' && value.trim() !== '' && isFinite(Number(value));
  }

  // Whole seconds of a time in ms, or otherwise when it is no number.
  function wholeSeconds(value, otherwise) {
    return isNumeric(value) ? Math.trunc(Number(value) / 1000) : otherwise;
  }

  // The text of an editable title: one line.
  function titleText(element) {
    return linesOf(element).join('');
  }

  // Keeps an editable title on one line and under 50 characters after an
  // input: line breaks typed or pasted go, a longer text keeps its first 49,
  // and after such a change the caret is put at the end.
  function keepTitleShort(element) {
    var lines = linesOf(element);
    var text = lines.join('');
    var rewrite = lines.length > 1;
    var chars = Array.from(text);
    if (chars.length >= 50) {
      text = chars.slice(0, 49).join('');
      rewrite = true;
    }
    if (!rewrite)
      return;
    element.textContent = text;
    var range = document.createRange();
    range.selectNodeContents(element);
    range.collapse(false);
    var selection = global.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  // Opens the web channel to the program and gives ready its bridge, or
  // null when there is no program around (the page then shows itself with
  // its defaults). The channel and the bridge are page globals.
  function openChannel(ready) {
    // Without a transport the channel would never call back.
    if (!global.qt || !global.qt.webChannelTransport || typeof global.QWebChannel !== 'function') {
      ready(null);
      return;
    }
    try {
      new global.QWebChannel(global.qt.webChannelTransport, function (channel) {
        global.webChannel = channel;
        global.webobj = channel.objects.webobj;
        ready(global.webobj || null);
      });
    } catch (e) {
      global.console.warn('no web channel: ' + e);
      ready(null);
    }
  }

  // Connects each handler to the bridge's signal of its name; a signal the
  // bridge lacks is only logged.
  function connectSignals(bridge, handlers) {
    Object.keys(handlers).forEach(function (name) {
      try {
        bridge[name].connect(handlers[name]);
      } catch (e) {
        global.console.warn('cannot connect ' + name + ': ' + e);
      }
    });
  }

  // The outer height of element in px, or otherwise while it has none.
  function heightOr(element, otherwise) {
    var h = element ? global.jQuery(element).outerHeight() : 0;
    return h > 0 ? h : otherwise;
  }

  global.EditorText = {
    callBridge: callBridge,
    openChannel: openChannel,
    connectSignals: connectSignals,
    heightOr: heightOr,
    isNumeric: isNumeric,
    wholeSeconds: wholeSeconds,
    titleText: titleText,
    keepTitleShort: keepTitleShort,
    toLines: toLines,
    linesOf: linesOf,
    fromLines: fromLines,
    renderLines: renderLines,
    appendLines: appendLines
  };
})(window);

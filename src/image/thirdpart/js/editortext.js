// Shared by the editor pages: the guarded bridge call and the reading and
// writing of sentence text. The pages hold the bridge to the program, so
// text from the server is never markup to them: a stored sentence is text
// whose line breaks are "<br>" and whose "<", ">" and "&" may be escaped as
// entities. The pages show it as text nodes (any other tag shows as the
// characters it is written with) and write it back in the same form, so a
// saved sentence loads again exactly as it was shown.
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

  global.EditorText = {
    callBridge: callBridge,
    toLines: toLines,
    linesOf: linesOf,
    fromLines: fromLines,
    renderLines: renderLines,
    appendLines: appendLines
  };
})(window);

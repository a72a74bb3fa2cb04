// The live meeting page: the meeting's title and its running transcript,
// final sentences as editable paragraphs and the sentence being recognised
// as a pending line after them. It talks to the program only through the
// bridge "webobj". Everything is rendered by render functions: the page
// forbids eval, which Vue's template compiler needs.
(function () {
  'use strict';

  var T = window.EditorText;
  var $ = window.jQuery;
  var bridge = null;

  // What the page shows until the program tells it otherwise.
  window.model = 'voicefast';
  window.newid = '';
  window.title = 'test';
  window.path = '';
  window.content = '';

  function call(name) {
    T.callBridge(bridge, name, Array.prototype.slice.call(arguments, 1));
  }

  // The lines of a sentence from the recognition engine. Its text is text;
  // only the line break the program puts before every twelfth sentence
  // starts a new line (line breaks inside the text would not survive a
  // save as text either, so they read as spaces).
  var PROGRAM_BREAK = '<br>';
  function engineLines(content) {
    var text = content === undefined || content === null ? '' : String(content);
    var lines = [];
    if (text.indexOf(PROGRAM_BREAK) === 0) {
      lines.push('');
      text = text.slice(PROGRAM_BREAK.length);
    }
    lines.push(text.replace(/[\r\n]+/g, ' '));
    return lines;
  }

  // The transcript as the program passes it: JSON array text, or the same
  // as Base64 of its UTF-8 bytes. JSON is never valid Base64, and the
  // decoder refuses anything outside its alphabet.
  function decodeContent(text) {
    try {
      return utf8.decode($.base64.decode(text));
    } catch (e) {
      return text;
    }
  }

  // Parses the transcript; throws on anything that is not an array of
  // sentence objects.
  function parseSentences(text) {
    if (text.trim() === '')
      return [];
    var parsed = JSON.parse(text);
    if (!Array.isArray(parsed))
      throw new TypeError('content is not an array');
    parsed.forEach(function (item, i) {
      if (item === null || typeof item !== 'object' || Array.isArray(item))
        throw new TypeError('sentence ' + i + ' is not an object');
    });
    return parsed;
  }

  // Finds the first paragraph whose time holds a position in ms. Within one
  // recording sentences come in start order; a re-opened meeting records
  // from 0 again after its loaded sentences. So the paragraphs are kept as
  // runs in start order, each searched by halving: a position costs the
  // same however long the meeting runs.
  function Timeline() {
    this.runs = [];
  }
  Timeline.prototype.add = function (index, start, end) {
    var run = this.runs[this.runs.length - 1];
    if (!run || start < run.starts[run.starts.length - 1]) {
      run = { first: index, starts: [], maxEnds: [] };
      this.runs.push(run);
    }
    var before = run.maxEnds.length ? run.maxEnds[run.maxEnds.length - 1] : -Infinity;
    run.starts.push(start);
    run.maxEnds.push(Math.max(before, end));
  };
  Timeline.prototype.find = function (ms) {
    for (var r = 0; r < this.runs.length; ++r) {
      var run = this.runs[r];
      // The sentences that start by ms are 0 .. started-1; the first of them
      // whose end lies after ms is the first whose running maximum does.
      var lo = 0, hi = run.starts.length;
      while (lo < hi) {
        var mid = (lo + hi) >> 1;
        if (run.starts[mid] <= ms) lo = mid + 1; else hi = mid;
      }
      var started = lo;
      lo = 0;
      hi = started;
      while (lo < hi) {
        var m = (lo + hi) >> 1;
        if (run.maxEnds[m] > ms) hi = m; else lo = m + 1;
      }
      if (lo < started)
        return run.first + lo;
    }
    return -1;
  };

  function holds(sentence, ms) {
    return sentence.startMs <= ms && ms < sentence.endMs;
  }

  function element(tag, className) {
    var e = document.createElement(tag);
    e.className = className;
    return e;
  }

  // A paragraph whose text starts with a line break (the program starts
  // every twelfth sentence so) begins a run of its own: the style sheet
  // turns the break into the edge of a block, so that the engine lays out
  // again only the run being written to, not every line of the meeting.
  // The first paragraph keeps its break as an empty line.
  function markRunStart(p, i) {
    var text = p.firstChild;
    var starts = i > 0 && text && text.firstChild && text.firstChild.nodeName === 'BR';
    if (starts)
      p.setAttribute('data-run', '');
    else
      p.removeAttribute('data-run');
  }

  // Paragraphs are put in groups of this many: the engine looks through
  // the children of an element whose style it updates, so a meeting's
  // thousands of paragraphs side by side would make every sentence's update
  // cost more than the last.
  var GROUP_SIZE = 64;

  // The paragraphs, the anchor and the pending line are made and kept by
  // hand, never patched by Vue: a sentence arriving costs one insertion,
  // and moving the mark touches two elements, however long the meeting.
  var Transcript = {
    created: function () {
      this.paragraphs = [];
      this.group = null; // the group being filled
      this.marked = null; // the marked paragraph
    },
    mounted: function () {
      this.anchor = element('p', 'contspan');
      this.pending = element('p', 'content transchange');
      this.pendingText = element('span', 'change-text');
      this.pending.appendChild(this.pendingText);
      this.$el.appendChild(this.anchor);
      this.$el.appendChild(this.pending);
    },
    methods: {
      // Adds paragraphs for sentences (display entries with their lines)
      // numbered from first, before the anchor.
      add: function (first, sentences) {
        // Made editable before they join the document: making many attached
        // elements editable one by one is slow.
        var rows = document.createDocumentFragment();
        for (var k = 0; k < sentences.length; ++k) {
          var i = first + k;
          if (i % GROUP_SIZE === 0)
            rows = this.startGroup(rows);
          var p = element('p', 'content');
          var text = element('span', 'content-text edit-text');
          text.id = 'text_' + i;
          text.setAttribute('data-id', i);
          text.setAttribute('data-resultid', i);
          text.setAttribute('spellcheck', 'false');
          // Typing and pasting give text only: markup never enters a sentence.
          text.setAttribute('contenteditable', 'plaintext-only');
          T.appendLines(text, sentences[k].lines);
          p.appendChild(text);
          p.appendChild(document.createElement('span'));
          markRunStart(p, i);
          rows.appendChild(p);
          this.paragraphs.push(p);
        }
        this.fillGroup(rows);
      },
      // Puts rows in the group being filled and starts a new one, which
      // collects its first paragraphs before it joins the document.
      startGroup: function (rows) {
        this.fillGroup(rows);
        this.group = element('span', 'group');
        return this.group;
      },
      fillGroup: function (rows) {
        if (rows === this.group && !this.group.parentNode)
          this.$el.insertBefore(this.group, this.anchor);
        else if (rows !== this.group && rows.firstChild)
          this.group.appendChild(rows);
      },
      setPending: function (lines) {
        this.pendingText.textContent = '';
        T.appendLines(this.pendingText, lines);
      },
      // Marks paragraph i alone (-1: none); true when that changed.
      markParagraph: function (i) {
        var p = this.paragraphs[i] || null;
        if (p === this.marked)
          return false;
        if (this.marked)
          this.marked.classList.remove('active');
        if (p)
          p.classList.add('active');
        this.marked = p;
        return true;
      },
      markPending: function (on) {
        var was = this.pending.classList.contains('active');
        this.pending.classList.toggle('active', on);
        return was !== on;
      },
      markedText: function () {
        return this.marked ? this.marked.querySelector('.content-text') : null;
      },
      texts: function () {
        return this.$el.querySelectorAll('.content-text');
      },
      scrollToMark: function () {
        var first = this.marked || (this.pending.classList.contains('active') ? this.pending : null);
        if (first)
          first.scrollIntoView({ block: 'start', behavior: 'auto' });
      },
      indexOf: function (event) {
        var t = event.target;
        while (t && t !== this.$el && !(t.classList && t.classList.contains('content-text')))
          t = t.parentNode;
        return t && t !== this.$el ? Number(t.getAttribute('data-id')) : -1;
      },
      onClick: function (event) {
        var i = this.indexOf(event);
        if (i >= 0)
          this.$emit('choose', i);
      },
      onFocusOut: function (event) {
        var i = this.indexOf(event);
        if (i < 0)
          return;
        // An edit may have taken the leading line break away, or typed one.
        markRunStart(this.paragraphs[i], i);
        this.$emit('leave', i);
      }
    },
    render: function (h) {
      return h('div', { class: 'main-content', on: { click: this.onClick, focusout: this.onFocusOut } });
    }
  };

  var vm = new Vue({
    el: '#app',
    data: {
      rows: 0,
      selectClickNum: -1,
      isEdit: false,
      duration: 0,
      title: window.title,
      path: window.path,
      areaHeight: 0
    },
    created: function () {
      // Kept out of Vue's reach: nothing rendered depends on them, and a
      // long meeting should not pay for watching them.
      this.contentListOld = [];
      this.contentList = [];
      this.timeline = new Timeline();
      this.readable = true; // a page that could not read its transcript never saves it
    },
    mounted: function () {
      window.addEventListener('resize', this.layout);
      this.layout();
    },
    watch: {
      isEdit: function (on) {
        // Choosing the same paragraph again after the editing state was
        // entered must reach the program again.
        if (on)
          this.selectClickNum = -1;
      }
    },
    methods: {
      start: function (webobj) {
        bridge = webobj;
        call('jsMessage', 'loading', '加载中...');
        if (bridge) {
          window.title = bridge.title;
          window.model = bridge.model;
          window.newid = bridge.newid;
          window.path = bridge.path || window.path;
          window.content = bridge.content || window.content;
        }
        this.title = window.title;
        this.path = window.path;
        try {
          this.build(String(window.content || ''));
        } finally {
          // The program's loading overlay waits for this, whatever happened.
          this.$nextTick(function () { call('jsMessage', 'loaded', '加载完成!'); });
        }
        this.layout();
        if (bridge)
          this.connect();
      },
      connect: function () {
        var self = this;
        var handlers = {
          appendContented: function (id, start, end, content, type) { self.appendContent(id, start, end, content, type); },
          setContentSpeakered: function (speaker) { self.setContentSpeaker(speaker); },
          setPlayCurrented: function (ms) { self.timeUpdate(ms); },
          setDurationed: function (ms) { self.setDuration(ms); },
          setWebEdited: function (isEdit) { self.setWebEdit(isEdit); },
          saveContented: function () { self.saveContent(); }
        };
        T.connectSignals(bridge, handlers);
      },
      build: function (text) {
        try {
          this.addSentences(parseSentences(decodeContent(text)));
        } catch (e) {
          // Shown is nothing of it, and nothing is saved over it.
          this.readable = false;
          console.error('the transcript cannot be read, it is neither shown nor saved: ' + e.message);
          this.$message.error('加载失败:' + e.message);
        }
      },
      // Adds stored sentences to both lists and as paragraphs.
      addSentences: function (items) {
        var first = this.contentList.length;
        var duration = this.duration;
        var shown = items.map(function (item) {
          var lines = T.toLines(item.content);
          return {
            result_id: item.result_id,
            content: item.content,
            start_timing: T.wholeSeconds(item.start_time, 0),
            end_timing: T.wholeSeconds(item.end_time, Math.trunc(duration / 1000)),
            silence: T.wholeSeconds(item.silence, 0),
            startMs: T.isNumeric(item.start_time) ? Number(item.start_time) : 0,
            endMs: T.isNumeric(item.end_time) ? Number(item.end_time) : duration,
            lines: lines,
            stored: T.fromLines(lines) // the text as shown, in stored form
          };
        });
        for (var k = 0; k < items.length; ++k) {
          this.contentListOld.push(items[k]);
          this.contentList.push(shown[k]);
          this.timeline.add(first + k, shown[k].startMs, shown[k].endMs);
        }
        this.$refs.transcript.add(first, shown);
      },
      appendContent: function (resultId, start, end, content, type) {
        try {
          var lines = engineLines(content);
          if (Number(type) === 0) {
            this.$refs.transcript.setPending(lines);
            return;
          }
          this.addSentences([{
            start_time: start,
            end_time: end,
            silence: 0,
            content: T.fromLines(lines),
            result_id: resultId
          }]);
          this.$refs.transcript.setPending([]);
        } catch (e) {
          console.error('error:', start, end, type, String(e));
        }
      },
      // Puts "name：" at the start of the marked paragraph, in place of
      // whatever stood before its first "：".
      setContentSpeaker: function (speaker) {
        var text = this.$refs.transcript.markedText();
        if (!text) {
          this.$message.error('请选择内容');
          return;
        }
        var old = T.linesOf(text).join('\n');
        if (old.trim() === '')
          return;
        var name = String(speaker === undefined || speaker === null ? '' : speaker).replace(/[\r\n]+/g, '');
        var colon = old.indexOf('：');
        var now = name + '：' + (colon >= 0 ? old.slice(colon + 1) : old);
        text.textContent = '';
        T.appendLines(text, now.split('\n'));
        // A change like typing: leaving the page asks for a save first.
        call('setEditChange', window.model, true);
      },
      editContent: function (i) {
        var s = this.contentList[i];
        if (!s)
          return;
        this.isEdit = true;
        this.rows = i;
        this.$refs.transcript.markParagraph(i);
        if (this.selectClickNum !== i) {
          // The sentence as it stands on the recording, to the millisecond:
          // it is heard from its own start, not from a whole second before.
          call('setEditIndex', window.model, i, s.startMs / 1000, s.endMs / 1000);
          console.log('edit range ' + s.startMs + ' - ' + s.endMs + ' ms');
        }
        this.selectClickNum = i;
      },
      getContent: function () {
        call('setEditChange', window.model, true);
      },
      timeUpdate: function (ms) {
        var n = this.contentList.length;
        var row = this.rows < 0 ? 0 : this.rows;
        if (this.isEdit || n === 0 || row >= n)
          return;
        var target;
        if (this.duration > 0 && ms >= this.duration) {
          this.rows = n - 1;
          target = -1;
        } else if (holds(this.contentList[row], ms)) {
          this.rows = row;
          target = row;
        } else {
          target = this.rows = this.timeline.find(ms);
        }
        var transcript = this.$refs.transcript;
        var moved = transcript.markParagraph(target);
        moved = transcript.markPending(target < 0) || moved;
        if (moved)
          transcript.scrollToMark();
      },
      setDuration: function (ms) {
        this.duration = ms + 99;
      },
      setWebEdit: function (isEdit) {
        this.isEdit = isEdit;
      },
      saveContent: function () {
        if (!this.readable) {
          console.error('not saved: the loaded transcript could not be read, and a save would replace it');
          return;
        }
        var texts = this.$refs.transcript.texts();
        var out = [];
        for (var k = 0; k < texts.length; ++k) {
          var i = Number(texts[k].getAttribute('data-id'));
          var item = this.contentListOld[i];
          var edited = T.fromLines(T.linesOf(texts[k]));
          out.push({
            start_time: item.start_time,
            end_time: item.end_time,
            silence: item.silence,
            // A text left as it was shown keeps its stored form.
            content: edited === this.contentList[i].stored ? item.content : edited,
            result_id: item.result_id
          });
        }
        // The meeting's words stay out of the log; the count tells enough.
        console.log('保存内容 ' + out.length);
        call('saveContent', window.model, window.newid, JSON.stringify(out), '');
      },
      layout: function () {
        this.areaHeight = $(window).height() - T.heightOr(this.$refs.head, 50) - T.heightOr(this.$refs.foot, 20);
      },
      onTitleInput: function () {
        T.keepTitleShort(this.$refs.title);
      },
      onTitleBlur: function () {
        var text = T.titleText(this.$refs.title);
        if (text !== this.title)
          call('saveEditTitle', window.model, window.newid, text);
      }
    },
    render: function (h) {
      return h('div', { attrs: { id: 'app' } }, [
        h('div', { class: 'main' }, [
          h('div', { class: 'main-head', ref: 'head' }, [
            h('div', {
              class: 'title', ref: 'title',
              attrs: { contenteditable: 'plaintext-only', spellcheck: 'false' },
              domProps: { textContent: this.title },
              on: { input: this.onTitleInput, blur: this.onTitleBlur }
            })
          ]),
          h('div', { class: 'main-body' }, [
            h('el-scrollbar', { class: 'main-scroll', style: { height: this.areaHeight + 'px' } }, [
              h(Transcript, { ref: 'transcript', on: { choose: this.editContent, leave: this.getContent } })
            ])
          ]),
          h('div', { class: 'main-foot', ref: 'foot' })
        ])
      ]);
    }
  });
  window.app = vm;

  // Loaded ahead of its first use, the page only waits: the program loads
  // it again for a record.
  if (location.search === '?ahead')
    return;
  $(function () {
    T.openChannel(vm.start);
  });
})();

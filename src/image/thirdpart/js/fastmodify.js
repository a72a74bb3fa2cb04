// The record editor page (real-time meeting, offline meeting and fast
// transcription records): the transcript as editable sentences, the title,
// the summary, and the bridge "webobj" to the program. The page's model word
// comes from its <body data-model>. Everything is rendered by render
// functions: the pages forbid eval, which Vue's template compiler needs.
(function () {
  'use strict';

  var T = window.EditorText;
  var $ = window.jQuery;
  var bridge = null;

  function call(name) {
    T.callBridge(bridge, name, Array.prototype.slice.call(arguments, 1));
  }

  // The displayed sentences for the parsed transcript; throws on anything
  // that is not an array of sentence objects.
  function buildSentences(parsed, duration) {
    if (!Array.isArray(parsed))
      throw new TypeError('content is not an array');
    return parsed.map(function (item, i) {
      if (item === null || typeof item !== 'object' || Array.isArray(item))
        throw new TypeError('sentence ' + i + ' is not an object');
      return Object.freeze({
        result_id: item.result_id,
        lines: Object.freeze(T.toLines(item.content)),
        start_timing: T.wholeSeconds(item.start_time, 0),
        end_timing: T.wholeSeconds(item.end_time, duration),
        silence: T.wholeSeconds(item.silence, 0)
      });
    });
  }

  // Finds the first sentence holding a playback position. With sentences in
  // start order (the normal case) this is two binary searches, so following
  // playback costs the same for any transcript length.
  function SentenceIndex(list) {
    this.list = list;
    this.sorted = true;
    this.maxEnd = new Array(list.length);
    var maxEnd = -Infinity;
    for (var i = 0; i < list.length; ++i) {
      if (i > 0 && list[i].start_timing < list[i - 1].start_timing)
        this.sorted = false;
      maxEnd = Math.max(maxEnd, list[i].end_timing);
      this.maxEnd[i] = maxEnd;
    }
  }
  SentenceIndex.prototype.holds = function (i, t) {
    var s = this.list[i];
    return s.start_timing <= t && s.end_timing > t;
  };
  // Index of the first sentence holding t, or -1.
  SentenceIndex.prototype.find = function (t) {
    var n = this.list.length;
    if (!this.sorted) {
      for (var k = 0; k < n; ++k)
        if (this.holds(k, t))
          return k;
      return -1;
    }
    // The sentences that start by t are 0 .. started-1; the first whose end
    // lies after t is the first whose running maximum of ends does.
    var lo = 0, hi = n;
    while (lo < hi) {
      var mid = (lo + hi) >> 1;
      if (this.list[mid].start_timing <= t) lo = mid + 1; else hi = mid;
    }
    var started = lo;
    lo = 0; hi = n;
    while (lo < hi) {
      var m = (lo + hi) >> 1;
      if (this.maxEnd[m] > t) hi = m; else lo = m + 1;
    }
    return lo < started ? lo : -1;
  };

  // The sentence list. Its rows are built straight into the DOM once per
  // transcript, and Vue never patches them: a transcript has thousands of
  // sentences, and the user edits their text in place. The highlight of the
  // current sentence moves by touching two paragraphs, the summary switch by
  // one pass over the rows.
  var SentenceList = {
    props: ['items', 'abstruct', 'editable'],
    created: function () {
      this.active = 0;
    },
    mounted: function () {
      this.fill();
    },
    watch: {
      items: function () { this.fill(); },
      abstruct: function () { this.restyle(); },
      editable: function () { this.restyle(); }
    },
    methods: {
      fill: function () {
        // Rows are made editable before they join the document: making
        // thousands of attached elements editable one by one is slow.
        var rows = document.createDocumentFragment();
        this.items.forEach(function (s, i) {
          var p = document.createElement('p');
          p.setAttribute('data-index', i);
          var text = document.createElement('span');
          text.className = 'text';
          text.setAttribute('data-index', i);
          text.setAttribute('spellcheck', 'false');
          // Typing and pasting give text only: markup never enters a sentence.
          text.setAttribute('contenteditable', 'plaintext-only');
          T.appendLines(text, s.lines);
          p.appendChild(text);
          rows.appendChild(p);
        });
        this.$el.textContent = '';
        this.$el.appendChild(rows);
        this.restyle();
      },
      restyle: function () {
        var rows = this.$el.children;
        for (var i = 0; i < rows.length; ++i)
          rows[i].className = (i === this.active ? 'active' : '') + (this.abstruct ? ' abstruct' : '');
        // Whether the texts take typing is one class on the list (see the
        // style sheet), not an attribute on each of them.
        this.$el.classList.toggle('readonly', !this.editable);
      },
      setActive: function (i) {
        var old = this.$el.children[this.active];
        if (old)
          old.classList.remove('active');
        this.active = i;
        var now = this.$el.children[i];
        if (now)
          now.classList.add('active');
      },
      scrollToActive: function () {
        var p = this.$el.children[this.active];
        if (p)
          this.$el.scrollTop = p.offsetTop;
      },
      indexOf: function (node) {
        return Number(node.getAttribute('data-index'));
      },
      textTarget: function (event) {
        var node = event.target;
        while (node && node !== this.$el && !(node.classList && node.classList.contains('text')))
          node = node.parentNode;
        return node && node !== this.$el ? node : null;
      },
      onClick: function (event) {
        var text = this.textTarget(event);
        if (text)
          this.$emit('choose', this.indexOf(text));
        else if (event.target.parentNode === this.$el)
          this.$emit('summarize', this.indexOf(event.target));
      },
      onFocusIn: function (event) {
        var text = this.textTarget(event);
        if (text)
          this.$emit('choose', this.indexOf(text));
      },
      onInput: function (event) {
        if (this.textTarget(event))
          this.$emit('edit');
      },
      onFocusOut: function (event) {
        var text = this.textTarget(event);
        if (text)
          this.$emit('commit', this.indexOf(text), T.fromLines(T.linesOf(text)));
      }
    },
    render: function (h) {
      return h('div', {
        class: 'sentences',
        on: { click: this.onClick, focusin: this.onFocusIn, input: this.onInput, focusout: this.onFocusOut }
      });
    }
  };

  var vm = new Vue({
    el: '#app',
    data: {
      model: document.body.getAttribute('data-model') || '',
      newid: '',
      title: '',
      path: '',
      duration: 0,
      contentList: [],
      contentListOld: [],
      contentListNew: {},
      abstractList: [],
      openAbstract: false,
      current: 0,
      selectClickNum: -1,
      isEdit: false,
      editable: true,
      areaHeight: 0
    },
    created: function () {
      this.index = new SentenceIndex([]);
      this.contentReadable = false; // a page that could not read its transcript never saves it
      this.zhaiyaoUnread = null;    // a summary that could not be read, kept until the user makes a new one
    },
    mounted: function () {
      window.addEventListener('resize', this.layout);
      this.layout();
    },
    watch: {
      isEdit: function (on) {
        // Choosing the same sentence again after edit mode was switched on
        // must reach the program again.
        if (on)
          this.selectClickNum = -1;
      }
    },
    methods: {
      start: function (webobj) {
        bridge = webobj;
        call('jsMessage', 'loading', '加载中...');
        var content = '', zhaiyao = '';
        if (bridge) {
          this.title = bridge.title || '';
          this.model = bridge.model || this.model;
          this.newid = bridge.newid || '';
          this.path = bridge.path || this.path;
          zhaiyao = bridge.zhaiyao || zhaiyao;
          content = bridge.content || content;
        }
        try {
          this.build(content, zhaiyao);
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
          saveContented: function () { self.save(); },
          setPlayCurrented: function (ms) { self.followPlay(ms / 1000); },
          setDurationed: function (ms) { self.duration = ms / 1000 + 99; },
          playBeforeed: function () { self.step(-1); },
          playNexted: function () { self.step(1); },
          setWebEdited: function (isEdit) { self.isEdit = isEdit; }
        };
        T.connectSignals(bridge, handlers);
      },
      build: function (content, zhaiyao) {
        try {
          var parsed = JSON.parse(content);
          var sentences = buildSentences(parsed, this.duration);
          this.contentListOld = Object.freeze(parsed.slice());
          this.contentList = Object.freeze(sentences);
          this.index = new SentenceIndex(this.contentList);
          this.contentReadable = true;
        } catch (e) {
          this.$message.error('加载失败:' + e.message);
        }
        if (zhaiyao === '')
          return;
        try {
          var summary = JSON.parse(zhaiyao);
          if (!Array.isArray(summary))
            throw new TypeError('summary is not an array');
          this.abstractList = summary;
          this.openAbstract = summary.length > 0;
        } catch (e) {
          // Only the summary is lost from view; the sentences stay.
          this.zhaiyaoUnread = zhaiyao;
          this.$message.error('摘要加载失败:' + e.message);
        }
      },
      layout: function () {
        this.areaHeight = $(window).height() - T.heightOr(this.$refs.head, 50) - T.heightOr(this.$refs.tools, 35) -
          T.heightOr(this.$refs.foot, 20);
      },
      setCurrent: function (i) {
        this.current = i;
        if (this.$refs.list)
          this.$refs.list.setActive(i);
      },
      choose: function (i) {
        var s = this.contentList[i];
        if (!s)
          return;
        this.isEdit = true;
        this.setCurrent(i);
        this.editable = !this.openAbstract;
        if (this.selectClickNum !== i)
          call('setEditIndex', this.model, i, s.start_timing, s.end_timing);
        this.selectClickNum = i;
      },
      edited: function () {
        call('setEditChange', this.model, true);
      },
      commit: function (i, text) {
        var s = this.contentList[i];
        if (s)
          this.contentListNew[s.result_id] = text;
      },
      followPlay: function (t) {
        var n = this.contentList.length;
        if (this.isEdit || n === 0 || this.current >= n)
          return;
        if (this.index.holds(this.current, t))
          return;
        var found = this.index.find(t);
        this.setCurrent(found < 0 ? 0 : found);
        if (this.$refs.list)
          this.$refs.list.scrollToActive();
      },
      step: function (delta) {
        this.isEdit = false;
        this.selectClickNum += delta;
        var n = this.contentList.length;
        if (n === 0)
          return;
        var target = Math.min(Math.max(this.current + delta, 0), n - 1);
        var start = this.contentList[target].start_timing;
        this.followPlay(start);
        call('setEditPlay', this.model, start);
      },
      save: function () {
        if (!this.contentReadable)
          return; // saving would replace the stored transcript with nothing
        var old = this.contentListOld;
        var edits = this.contentListNew;
        var texts = this.$refs.list ? this.$refs.list.$el.querySelectorAll('.text') : [];
        var out = [];
        for (var k = 0; k < texts.length; ++k) {
          var item = old[Number(texts[k].getAttribute('data-index'))];
          out.push({
            start_time: item.start_time,
            end_time: item.end_time,
            silence: item.silence,
            content: Object.prototype.hasOwnProperty.call(edits, item.result_id) ? edits[item.result_id] : item.content,
            result_id: item.result_id
          });
        }
        var summary = this.zhaiyaoUnread !== null ? this.zhaiyaoUnread : JSON.stringify(this.abstractList);
        call('saveContent', this.model, this.newid, JSON.stringify(out), summary);
      },
      addToSummary: function (i) {
        if (!this.openAbstract || i !== this.current || !this.contentListOld[i])
          return;
        var id = this.contentListOld[i].result_id;
        var known = this.abstractList.some(function (e) { return e && e.result_id === id; });
        if (known) {
          this.$message.error('摘要里面已经添加过这句话');
          return;
        }
        this.zhaiyaoUnread = null;
        this.abstractList.push({ result_id: id, content: this.contentListOld[i].content, index: i });
        this.abstractList.sort(function (a, b) { return (Number(a && a.index) || 0) - (Number(b && b.index) || 0); });
        this.$nextTick(function () {
          if (this.$refs.scroll)
            this.$refs.scroll.update();
        });
      },
      removeFromSummary: function (k) {
        this.zhaiyaoUnread = null;
        this.abstractList.splice(k, 1);
      },
      onTitleInput: function () {
        T.keepTitleShort(this.$refs.title);
      },
      onTitleBlur: function () {
        var text = T.titleText(this.$refs.title);
        if (text !== this.title)
          call('saveEditTitle', this.model, this.newid, text);
      }
    },
    render: function (h) {
      var self = this;
      var area = { height: this.areaHeight + 'px' };
      var entries = this.abstractList.map(function (e, k) {
        return h('li', { class: 'abstruct-item' }, [
          h('span', { class: 'abstruct-num' }, (k + 1) + '、'),
          h('span', { class: 'abstruct-text' }, T.renderLines(h, T.toLines(e && e.content))),
          h('i', { class: 'el-icon-close', on: { click: function () { self.removeFromSummary(k); } } })
        ]);
      });
      return h('div', { class: 'editor' }, [
        h('div', { class: 'head', ref: 'head' }, [
          h('div', {
            class: 'title', ref: 'title',
            attrs: { contenteditable: 'plaintext-only', spellcheck: 'false' },
            domProps: { textContent: this.title },
            on: { input: this.onTitleInput, blur: this.onTitleBlur }
          })
        ]),
        h('div', { class: 'tools', ref: 'tools' }, [
          h('span', { class: 'tools-label' }, '摘要：'),
          h('el-switch', {
            props: { value: this.openAbstract },
            on: { input: function (on) { self.openAbstract = on; } }
          })
        ]),
        h('div', { class: 'body' }, [
          h(SentenceList, {
            ref: 'list', style: area,
            props: { items: this.contentList, abstruct: this.openAbstract, editable: this.editable },
            on: { choose: this.choose, summarize: this.addToSummary, edit: this.edited, commit: this.commit }
          }),
          h('div', { class: ['abstruct-panel', { 'abstruct-hidden': !this.openAbstract }], style: area }, [
            h('div', { class: 'abstruct-head' }, '摘要'),
            h('el-scrollbar', { ref: 'scroll', class: 'abstruct-scroll' }, [h('ul', { class: 'abstruct-list' }, entries)])
          ])
        ]),
        h('div', { class: 'foot', ref: 'foot' })
      ]);
    }
  });

  // Loaded ahead of its first use, the page only waits: the program loads
  // it again for a record.
  if (location.search === '?ahead')
    return;
  $(function () {
    T.openChannel(vm.start);
  });
})();

// The browser side of the web backend: scene elements in the DOM, pointer and key input, audio, localStorage.
//
// Every screen object that has been visible gets one absolutely positioned <div> (by id) inside
// the stage, nested like the scene tree, so alpha groups and scales compose as CSS opacity and
// transforms do. The stage is the design canvas: 720 wide, as tall as the page's shape gives (the
// game decides, platform/Canvas.h), scaled and placed in the page's safe area.
mergeInto(LibraryManager.library, {
  $HD: {
    els: [],            // id -> element; 0 is the stage
    stage: null,
    scale: 1,
    height: 1280,       // the canvas's height, design units
    live: [],           // live regions by index: [journal log, toast status]
    focused: null,      // the element wearing the keyboard's ring
    audio: [],          // source id -> {el, url, wanted, held, node, gain, level}
    audioContext: null, // made by the first gesture (none can sound before it), then each source routed
    paused: false,      // the page is hidden: sounds are held
    syncing: false,     // the page itself is moving the focus: no echo back to the game
    painted: false,     // the first frame has been painted
    pendingDialog: null,  // the dialog that takes the focus once it has
    blocked: [],        // loop sources the autoplay policy refused before the first gesture
    unlocked: false,
    design: function (e) {
      var r = HD.stage.getBoundingClientRect();
      return [(e.clientX - r.left) / HD.scale, HD.height - (e.clientY - r.top) / HD.scale];
    },
    // How far an element's picture reaches past the canvas's edges (its own units): l, t, r, b.
    bleed: function (el) {
      var g = el._img, b = el._bleed, s = g && g.style;
      if (!s) return;
      s.left = b ? -b[0] + 'px' : '';
      s.top = b ? -b[1] + 'px' : '';
      s.width = b ? 'calc(100% + ' + (b[0] + b[2]) + 'px)' : '';
      s.height = b ? 'calc(100% + ' + (b[1] + b[3]) + 'px)' : '';
    },
    str: function (ptr) { return ptr ? UTF8ToString(ptr) : ''; },
    cssColor: function (hex, alphaOut) {
      // "#rrggbb" or "#rrggbbaa"; the alpha byte is returned apart so it can join the element's opacity.
      var m = /^#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?$/.exec(hex);
      if (!m) { alphaOut[0] = 1; return '#ffffff'; }
      alphaOut[0] = m[2] ? parseInt(m[2], 16) / 255 : 1;
      return '#' + m[1];
    },
    // The element's sound through its own gain node; without Web Audio, the element's volume does.
    // Sources made before the first gesture are routed by it: making the context costs the page's
    // start more than anything else it does, and the browser lets nothing sound before then.
    route: function (a) {
      var Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx || !HD.unlocked || a.gain) return;
      try {
        if (!HD.audioContext) HD.audioContext = new Ctx();
        a.node = HD.audioContext.createMediaElementSource(a.el);
        a.gain = HD.audioContext.createGain();
        a.node.connect(a.gain);
        a.gain.connect(HD.audioContext.destination);
        a.el.volume = 1;
        a.gain.gain.value = a.level;
      } catch (e) {
        a.node = a.gain = null;
      }
    },
    volume: function (a, v) {
      a.level = v = Math.max(0, Math.min(1, v));
      if (a.gain) a.gain.gain.value = v;
      else a.el.volume = v;
    },
    start: function (a) {
      var p = a.el.play();
      if (p && p.catch) p.catch(function () {
        // Refused before the first tap (autoplay policy): music waits for it, one-shots are dropped.
        if (a.el.loop && !HD.unlocked) HD.blocked.push(a);
        else if (!a.held) a.wanted = false;
      });
      },
    // The element that carries an object's button role: its own, or the one made for a holder of buttons.
    roleEl: function (el) { return el._a || el; },
    // The object's element behind a DOM element that assistive technology focused or pressed (0: none).
    controlOf: function (t) {
      if (!t || !t.classList) return 0;
      if (t.classList.contains('a')) return t.parentNode._id || 0;
      return t._id && t._role === 1 ? t._id : 0;
    },
    focusEl: function (el) {
      HD.syncing = true;
      try { el.focus({preventScroll: true}); } finally { HD.syncing = false; }
    },
    unlock: function () {
      if (HD.audioContext && HD.audioContext.state === 'suspended') HD.audioContext.resume();
      if (HD.unlocked) return;
      HD.unlocked = true;
      Object.keys(HD.audio).forEach(function (id) { HD.route(HD.audio[id]); });
      var waiting = HD.blocked;
      HD.blocked = [];
      waiting.forEach(function (a) { if (a.wanted) a.el.play().catch(function () {}); });
    },
  },

  hd_init__deps: ['$HD', 'malloc', 'free'],
  hd_init: function () {
    HD.stage = document.getElementById('stage');
    HD.els[0] = HD.stage;
    HD.live = [document.getElementById('live-journal'), document.getElementById('live-toast')];
    // A resize, a turn of the phone, the on-screen keyboard or the browser's bars: the canvas follows.
    var refit = function () { Module._hd_resize(); };
    window.addEventListener('resize', refit);
    window.addEventListener('orientationchange', refit);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);
    // Every pointer event goes to the game, which keeps the hover (mouse only) and the press-release rule.
    // 0 down, 1 up, 2 move, 3 cancel; a finger (pointerType "touch") never hovers.
    var send = function (kind, e) {
      var p = HD.design(e);
      Module._hd_pointer(kind, p[0], p[1], e.pointerType === 'touch' ? 1 : 0);
    };
    var target = document.getElementById('screen');
    target.addEventListener('pointerdown', function (e) {
      if (!e.isPrimary || e.button > 0) return;
      HD.unlock();
      // The release comes here even off the screen element, so a drag off it is no tap.
      try { target.setPointerCapture(e.pointerId); } catch (err) {}
      send(0, e);
      e.preventDefault();
    });
    target.addEventListener('pointerup', function (e) {
      if (!e.isPrimary) return;
      send(1, e);
      e.preventDefault();
    });
    target.addEventListener('pointermove', function (e) { if (e.isPrimary) send(2, e); });
    target.addEventListener('pointercancel', function (e) { if (e.isPrimary) send(3, e); });
    target.addEventListener('pointerleave', function (e) { if (e.isPrimary && e.pointerType === 'mouse') send(3, e); });
    target.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // A screen reader moves its focus to a control, or presses one (a click on the element itself: a
    // pointer's click lands on the screen, as every scene element lets the pointer through).
    HD.stage.addEventListener('focusin', function (e) {
      var id = HD.controlOf(e.target);
      if (id && !HD.syncing) Module._hd_focus_control(id);
    });
    HD.stage.addEventListener('click', function (e) {
      var id = HD.controlOf(e.target);
      if (!id) return;
      e.preventDefault();
      Module._hd_press(id);
    });
    window.__holdoutControlAt = function (clientX, clientY) {
      var p = HD.design({clientX: clientX, clientY: clientY});
      var id = Module._hd_control_at(p[0], p[1]);
      return id ? HD.els[id] || null : null;
    };
    window.__holdoutAnimations = function () { return Module._hd_animations(); };
    // The i-th draw from [a, b) of a fresh generator seeded with seed: tests compare it with the desktop's.
    window.__holdoutRandomDraw = function (seed, a, b, i) { return Module._hd_random_draw(seed, a, b, i); };
    // The game moves the focus and presses: the browser's own Tab and click-on-Enter would do it twice.
    var named = {Tab: 'Tab', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
                 Enter: 'Enter', ' ': 'Space', Escape: 'Escape'};
    window.addEventListener('keydown', function (e) {
      HD.unlock();
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      var k = e.key, name = named[k] || (/^[a-zA-Z0-9]$/.test(k) ? k.toUpperCase() : '');
      if (name === 'Tab' && e.shiftKey) name = 'Shift+Tab';
      if (named[k]) e.preventDefault();
      if (e.repeat && !/^(Tab|Shift\+Tab|Up|Down|Left|Right)$/.test(name)) return;
      if (name) {
        var len = lengthBytesUTF8(name) + 1, p = _malloc(len);
        stringToUTF8(name, p, len);
        Module._hd_key(p);
        _free(p);
      }
    });
  },

  // The viewport (CSS pixels) and the safe area's insets, read from env(safe-area-inset-*) on a probe.
  hd_screen: function (out) {
    var d = document.documentElement, cs = getComputedStyle(document.getElementById('safe-area'));
    var v = [d.clientWidth, d.clientHeight, parseFloat(cs.paddingTop) || 0, parseFloat(cs.paddingRight) || 0,
             parseFloat(cs.paddingBottom) || 0, parseFloat(cs.paddingLeft) || 0];
    for (var i = 0; i < 6; ++i) HEAPF32[(out >> 2) + i] = v[i];
  },

  // The canvas on the page: its size in design units, its scale and its top-left corner (CSS pixels).
  hd_stage__deps: ['$HD'],
  hd_stage: function (scale, x, y, w, h) {
    HD.scale = scale;
    HD.height = h;
    var s = HD.stage.style;
    s.width = w + 'px';
    s.height = h + 'px';
    s.left = x + 'px';
    s.top = y + 'px';
    s.transform = 'scale(' + scale + ')';
  },

  hd_bleed__deps: ['$HD'],
  hd_bleed: function (id, l, t, r, b) {
    var el = HD.els[id];
    el._bleed = l || t || r || b ? [l, t, r, b] : null;
    HD.bleed(el);
  },

  hd_create__deps: ['$HD'],
  hd_create: function (id) {
    var el = document.createElement('div');
    el.className = 'o';
    el._g = 0;  // graphic nodes (picture, label) come first, child objects after them
    el._id = id;
    HD.els[id] = el;
  },

  // Puts the element under its parent, right after the element of its previous sibling.
  hd_place__deps: ['$HD'],
  hd_place: function (id, parentId, prevId) {
    var el = HD.els[id], parent = HD.els[parentId], prev = prevId ? HD.els[prevId] : null;
    var before = prev ? prev.nextSibling : (parent.childNodes[parent._g || 0] || null);
    if (before === el) return;  // already in place
    parent.insertBefore(el, before);
  },

  hd_remove__deps: ['$HD'],
  hd_remove: function (id) {
    var el = HD.els[id];
    if (el && el.parentNode) el.parentNode.removeChild(el);
    delete HD.els[id];
  },

  // The keyboard's ring moves to the element (0: to none), and the page's focus with it.
  hd_focus__deps: ['$HD'],
  hd_focus: function (id) {
    if (id) HD.pendingDialog = null;  // a control took the focus from the dialog still waiting for it
    if (HD.focused) HD.focused.classList.remove('focus');
    HD.focused = id ? HD.els[id] || null : null;
    if (HD.focused) {
      HD.focused.classList.add('focus');
      HD.focusEl(HD.roleEl(HD.focused));
    }
  },

  // An opened dialog takes the page's focus, so a screen reader says its title and description.
  // The menu's, on the first frame, takes it once that frame is painted: focusing makes the browser
  // lay the whole page out at once, which would hold up the first paint.
  hd_focus_dialog__deps: ['$HD'],
  hd_focus_dialog: function (id) {
    var el = HD.els[id];
    if (!el) return;
    if (HD.painted) HD.focusEl(el);
    else HD.pendingDialog = el;
  },

  // What assistive technology is told of the element: role 0 nothing, 1 a button, 2 a dialog (name and
  // description), 3 a picture with a name, 4 a button on an element of its own placed before the
  // object's children (the object holds other buttons, and a button may not contain one), 5 a dialog
  // that is also a button (a view a tap hurries on): the dialog on the element, the button on its own.
  // `pressed` is a switch's state on its button (aria-pressed): 1 on, 0 off, -1 no switch.
  hd_role__deps: ['$HD'],
  hd_role: function (id, role, name, desc, pressed) {
    var el = HD.els[id], n = HD.str(name), d = HD.str(desc);
    ['role', 'tabindex', 'aria-label', 'aria-describedby', 'aria-pressed'].forEach(function (a) { el.removeAttribute(a); });
    var own = role === 4 || role === 5, dialog = role === 2 || role === 5;
    if (el._a && !own) { el.removeChild(el._a); el._a = null; el._g--; }
    if (el._desc && !dialog) { el.removeChild(el._desc); el._desc = null; el._g--; }
    el._role = role;
    var target = el;
    if (own) {
      if (!el._a) {
        el._a = document.createElement('div');
        el._a.className = 'a';
        el.insertBefore(el._a, el.childNodes[el._g] || null);
        el._g++;
      }
      target = el._a;
    }
    if (role === 1 || own) {
      target.setAttribute('role', 'button');
      target.setAttribute('tabindex', '0');
      if (n) target.setAttribute('aria-label', n);
      else target.removeAttribute('aria-label');
      if (pressed >= 0) target.setAttribute('aria-pressed', pressed ? 'true' : 'false');
      else target.removeAttribute('aria-pressed');
    }
    if (dialog) {
      el.setAttribute('role', 'dialog');
      el.setAttribute('tabindex', '-1');
      if (n) el.setAttribute('aria-label', n);
      if (d) {
        if (!el._desc) {
          el._desc = document.createElement('div');
          el._desc.id = 'hd-desc-' + id;
          el._desc.hidden = true;
          el.insertBefore(el._desc, el.firstChild);
          el._g++;
        }
        el._desc.textContent = d;
        el.setAttribute('aria-describedby', el._desc.id);
      } else if (el._desc) {
        el.removeChild(el._desc); el._desc = null; el._g--;
      }
    } else if (role === 3) {
      el.setAttribute('role', 'img');
      if (n) el.setAttribute('aria-label', n);
    }
  },

  // Layers that no tap reaches leave the accessibility tree and the focus order.
  hd_inert__deps: ['$HD'],
  hd_inert: function (id, on) {
    var el = HD.els[id];
    if (on) el.setAttribute('inert', '');
    else el.removeAttribute('inert');
  },

  hd_attr__deps: ['$HD'],
  hd_attr: function (id, name, value) {
    HD.els[id].setAttribute(HD.str(name), HD.str(value));
  },

  // The object's own rectangle in its parent's box (design units, y down) and its scale about the pivot.
  hd_box__deps: ['$HD'],
  hd_box: function (id, left, top, w, h, ox, oy, sx, sy) {
    var s = HD.els[id].style;
    s.left = left + 'px';
    s.top = top + 'px';
    s.width = w + 'px';
    s.height = h + 'px';
    if (sx === 1 && sy === 1) {
      s.transform = '';
    } else {
      s.transformOrigin = ox + 'px ' + oy + 'px';
      s.transform = 'scale(' + sx + ',' + sy + ')';
    }
  },

  // Shown or hidden (inactive, scale 0), and the alpha of the object's group.
  hd_show__deps: ['$HD'],
  hd_show: function (id, shown, opacity) {
    var s = HD.els[id].style;
    s.display = shown ? '' : 'none';
    s.opacity = opacity >= 1 ? '' : String(opacity);
    // Fully transparent groups leave the accessibility tree as they leave the picture.
    s.visibility = opacity <= 0 ? 'hidden' : '';
  },

  // The object's picture: a game SVG file, a plain colour, or the hatched box of a missing picture.
  // A nine-slice frame (border "left top right bottom" in the picture's units) is a CSS border image;
  // a tiled strip (tileHeight > 0) a background repeated downwards.
  hd_image__deps: ['$HD'],
  hd_image: function (id, url, color, alpha, preserve, missing, border, borderScale, tileHeight) {
    var el = HD.els[id], u = HD.str(url), a = [1];
    var c = HD.cssColor(HD.str(color), a);
    var tinted = c.toLowerCase() !== '#ffffff';
    var slice = HD.str(border).split(' ').map(Number);
    var sliced = !!u && !missing && slice.length === 4, tiled = !!u && !missing && !sliced && tileHeight > 0;
    var want = (u && !tinted && !missing && !sliced && !tiled) ? 'IMG' : 'DIV';
    var g = el._img;
    if (!g || g.tagName !== want) {
      var fresh = document.createElement(want);
      fresh.className = 'g';
      if (want === 'IMG') { fresh.alt = ''; fresh.draggable = false; fresh.decoding = 'async'; }
      if (g) el.replaceChild(fresh, g);
      else { el.insertBefore(fresh, el.firstChild); el._g++; }
      g = el._img = fresh;
      HD.bleed(el);
    }
    var s = g.style;
    if (want === 'DIV') {
      g.className = missing ? 'g missing' : 'g';
      s.backgroundImage = s.webkitMaskImage = s.maskImage = '';
      s.backgroundColor = '';
      s.borderStyle = s.borderWidth = s.borderImage = s.boxSizing = s.backgroundBlendMode = '';
    }
    if (sliced) {
      var w = slice.map(function (v) { return v * borderScale + 'px'; });
      s.boxSizing = 'border-box';
      s.borderStyle = 'solid';
      s.borderWidth = [w[1], w[2], w[3], w[0]].join(' ');
      s.borderImage = 'url("' + encodeURI(u) + '") ' + [slice[1], slice[2], slice[3], slice[0]].join(' ') + ' fill / ' +
        [w[1], w[2], w[3], w[0]].join(' ') + ' stretch';
    } else if (tiled) {
      s.backgroundImage = 'url("' + encodeURI(u) + '")';
      s.backgroundSize = '100% ' + tileHeight + 'px';
      s.backgroundRepeat = 'repeat-y';
      s.backgroundPosition = 'left top';
    } else if (want === 'IMG') {
      var src = encodeURI(u);
      if (g.getAttribute('src') !== src) g.setAttribute('src', src);
      s.objectFit = preserve ? 'contain' : 'fill';
    } else if (missing) {
      // the hatched box comes from the stylesheet
    } else if (u) {
      // A tinted picture: the colour multiplies the drawing, the drawing's own alpha cuts it out.
      var img = 'url("' + encodeURI(u) + '")', fit = preserve ? 'contain' : '100% 100%';
      s.backgroundImage = img;
      s.backgroundSize = fit;
      s.backgroundColor = c;
      s.backgroundBlendMode = 'multiply';
      s.webkitMaskImage = s.maskImage = img;
      s.webkitMaskSize = s.maskSize = fit;
      s.webkitMaskRepeat = s.maskRepeat = 'no-repeat';
      s.webkitMaskPosition = s.maskPosition = 'center';
      s.backgroundRepeat = 'no-repeat';
      s.backgroundPosition = 'center';
    } else {
      s.backgroundColor = c;
    }
    var o = alpha * a[0];
    s.opacity = o >= 1 ? '' : String(Math.max(0, o));
  },

  // The object's label: rich-text runs as spans of real text. Runs are "color\x1fflags\x1fsize\x1ftext"
  // joined by "\x1e"; flags holds "b" and/or "i". A "\x1d" in the text is a line break that is no
  // space (between two characters of a Chinese sentence): an empty block element, which ends the
  // line without giving a screen reader (or axe's name check) a space a line feed would.
  hd_text__deps: ['$HD'],
  hd_text: function (id, runs, size, color, alpha, align, valign, bold, lineSpacing, lang) {
    var el = HD.els[id], t = el._txt;
    if (!t) {
      t = el._txt = document.createElement('div');
      t.className = 't';
      t.appendChild(document.createElement('div'));
      el.insertBefore(t, el._img ? el._img.nextSibling : el.firstChild);
      el._g++;
    }
    var a = [1], s = t.style, body = t.firstChild;
    t.lang = HD.str(lang);  // a screen reader reads each label in its own language
    s.color = HD.cssColor(HD.str(color), a);
    s.fontSize = size + 'px';
    s.fontWeight = bold ? 'bold' : '';
    s.lineHeight = String(lineSpacing);
    s.justifyContent = valign === 1 ? 'center' : valign === 2 ? 'flex-end' : 'flex-start';
    s.textAlign = align === 1 ? 'center' : align === 2 ? 'right' : 'left';
    s.whiteSpace = 'pre';  // the lines come broken by the engine (DomView), so the browser never wraps
    var o = alpha * a[0];
    s.opacity = o >= 1 ? '' : String(Math.max(0, o));
    var encoded = HD.str(runs);
    while (body.firstChild) body.removeChild(body.firstChild);
    if (!encoded) return;
    encoded.split('\x1e').forEach(function (p) {
      var f = p.split('\x1f');
      if (f.length < 4) return;
      var text = f.slice(3).join('\x1f');
      var put = function (into) {
        text.split('\x1d').forEach(function (piece, i) {
          if (i > 0) into.appendChild(document.createElement('span')).style.display = 'block';
          if (piece) into.appendChild(document.createTextNode(piece));
        });
      };
      if (!f[0] && !f[1] && f[2] === '0') {
        put(body);
        return;
      }
      var span = document.createElement('span');
      if (f[0]) span.style.color = f[0].slice(0, 7);
      if (f[1].indexOf('b') >= 0) span.style.fontWeight = 'bold';
      if (f[1].indexOf('i') >= 0) span.style.fontStyle = 'italic';
      if (f[2] !== '0') span.style.fontSize = f[2] + 'px';
      put(span);
      body.appendChild(span);
    });
  },

  // A character's advance in the stage's font at a size (flags: 1 bold, 2 italic), for the engine's line breaker.
  hd_advance__deps: ['$HD'],
  hd_advance: function (cp, size, flags) {
    if (!HD.measure) HD.measure = document.createElement('canvas').getContext('2d');
    if (!HD.family) HD.family = getComputedStyle(document.getElementById('stage')).fontFamily;
    var c = HD.measure, font = (flags & 2 ? 'italic ' : '') + (flags & 1 ? 'bold ' : '') + size + 'px ' + HD.family;
    if (HD.measureFont !== font) c.font = HD.measureFont = font;  // setting a font parses it, even the same one
    return c.measureText(String.fromCodePoint(cp)).width;
  },

  // The language the game shows: the document's `lang`, the stage's faces (English in the Latin face,
  // whose files the page loads before it measures a glyph) and the page's own words (`data-en`).
  hd_language__deps: ['$HD'],
  hd_language: function (lang, latin) {
    var l = HD.str(lang), root = document.documentElement;
    root.lang = l;
    root.classList.toggle('latin', !!latin);
    HD.family = null;  // the stage's faces changed: measured anew
    document.querySelectorAll('[data-en]').forEach(function (el) {
      if (el.dataset.zh === undefined) el.dataset.zh = el.textContent;
      el.textContent = l === 'zh-CN' ? el.dataset.zh : el.dataset.en;
    });
    document.querySelectorAll('[data-label-en]').forEach(function (el) {
      if (el.dataset.labelZh === undefined) el.dataset.labelZh = el.getAttribute('aria-label') || '';
      el.setAttribute('aria-label', l === 'zh-CN' ? el.dataset.labelZh : el.dataset.labelEn);
    });
  },

  // navigator.language as a malloc'd string, null when the browser tells none.
  hd_browser_language__deps: ['malloc'],
  hd_browser_language: function () {
    var v = (navigator.languages && navigator.languages[0]) || navigator.language;
    if (!v) return 0;
    var len = lengthBytesUTF8(v) + 1, p = _malloc(len);
    stringToUTF8(v, p, len);
    return p;
  },

  // A new line for a screen reader: region 0 is the journal (a log), 1 the toast (a status).
  hd_live__deps: ['$HD'],
  hd_live: function (region, text) {
    var r = HD.live[region];
    if (!r) return;
    var p = document.createElement('p');
    p.textContent = HD.str(text);
    if (region === 1) while (r.firstChild) r.removeChild(r.firstChild);
    r.appendChild(p);
    while (r.childNodes.length > 20) r.removeChild(r.firstChild);
  },

  // The browser's prefers-reduced-motion, now and whenever it changes: 1 reduce, 0 not, -1 unknown.
  hd_watch_motion: function () {
    var q = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
    var tell = function () { Module._hd_system_motion(q ? (q.matches ? 1 : 0) : -1); };
    if (q && q.addEventListener) q.addEventListener('change', tell);
    else if (q && q.addListener) q.addListener(tell);
    tell();
  },

  // The first frame is built: it shows in the next paint, when the time is taken.
  hd_first_frame: function () {
    var loading = document.getElementById('loading');
    if (loading) loading.parentNode.removeChild(loading);
    requestAnimationFrame(function () {
      if (window.__holdoutFirstFrame === undefined) window.__holdoutFirstFrame = performance.now();
      setTimeout(function () {
        HD.painted = true;
        var el = HD.pendingDialog;
        HD.pendingDialog = null;
        if (el && el.isConnected) HD.focusEl(el);
        Module._hd_painted();
      }, 0);
    });
  },

  hd_fail__deps: ['$HD'],
  hd_fail: function (text) {
    // After the first frame the scene's elements make way for the message, and nothing sounds.
    var box = document.getElementById('loading');
    if (!box && HD.stage) {
      while (HD.stage.firstChild) HD.stage.removeChild(HD.stage.firstChild);
      HD.els = [HD.stage];
      HD.blocked = [];
      Object.keys(HD.audio).forEach(function (id) { HD.audio[id].wanted = false; HD.audio[id].el.pause(); });
      box = HD.stage.appendChild(document.createElement('p'));
    }
    if (!box) box = document.body.appendChild(document.createElement('pre'));
    box.id = 'failure';
    box.setAttribute('role', 'alert');
    box.textContent = UTF8ToString(text);
  },

  hd_query__deps: ['malloc'],
  hd_query: function (name) {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    var len = lengthBytesUTF8(v) + 1, p = _malloc(len);
    stringToUTF8(v, p, len);
    return p;
  },

  // ---- audio: one <audio> element per source, so a source replays and stops its own clip. Its sound
  // goes through a Web Audio gain node that sets the volume: mobile browsers ignore an element's own.
  hd_audio_play__deps: ['$HD'],
  hd_audio_play: function (id, url, loop, volume) {
    var a = HD.audio[id];
    if (!a) {
      a = HD.audio[id] = {el: new Audio(), url: '', wanted: false, held: false, node: null, gain: null, level: 1};
      a.el.preload = 'auto';
      a.el.addEventListener('ended', function () { a.wanted = false; });
      HD.route(a);
    }
    var u = encodeURI(HD.str(url));
    if (a.url !== u) { a.url = u; a.el.src = u; }
    a.el.loop = !!loop;
    HD.volume(a, volume);
    a.wanted = true;
    try { a.el.currentTime = 0; } catch (e) {}
    // Asked while the page is hidden: it starts with the others when the page comes back.
    a.held = HD.paused;
    if (!HD.paused) HD.start(a);
  },
  hd_audio_stop__deps: ['$HD'],
  hd_audio_stop: function (id) {
    var a = HD.audio[id];
    if (!a) return;
    a.wanted = false;
    a.held = false;
    a.el.pause();
  },
  hd_audio_playing__deps: ['$HD'],
  hd_audio_playing: function (id) {
    var a = HD.audio[id];
    return a && a.wanted ? 1 : 0;
  },
  hd_audio_volume__deps: ['$HD'],
  hd_audio_volume: function (id, volume) {
    var a = HD.audio[id];
    if (a) HD.volume(a, volume);
  },
  // The page hidden (1) or back (0): what sounds pauses where it is, and plays on from there.
  hd_audio_pause__deps: ['$HD'],
  hd_audio_pause: function (paused) {
    HD.paused = !!paused;
    Object.keys(HD.audio).forEach(function (id) {
      var a = HD.audio[id];
      if (HD.paused && a.wanted && !a.el.paused) {
        a.el.pause();
        a.held = true;
      } else if (!HD.paused && a.held) {
        a.held = false;
        if (a.wanted) HD.start(a);
      }
    });
  },
  hd_audio_forget__deps: ['$HD'],
  hd_audio_forget: function (id) {
    var a = HD.audio[id];
    if (!a) return;
    a.el.pause();
    a.el.removeAttribute('src');
    if (a.node) a.node.disconnect();
    if (a.gain) a.gain.disconnect();
    delete HD.audio[id];
  },
  // Whether the page is hidden is the game's business: hidden, time stands still (hd_visible).
  hd_watch_visibility: function () {
    var tell = function () { Module._hd_visible(document.visibilityState === 'hidden' ? 0 : 1); };
    document.addEventListener('visibilitychange', tell);
    tell();
    window.__holdoutPaused = function () { return Module._hd_paused() === 1; };
    // For the browser tests: each source's clip, its gain and whether its element plays.
    window.__holdoutAudio = function () {
      return Object.keys(HD.audio).map(function (id) {
        var a = HD.audio[id];
        return {id: +id, url: a.url, gain: a.gain ? a.gain.gain.value : null, elementVolume: a.el.volume,
                playing: !a.el.paused, time: a.el.currentTime, wanted: a.wanted};
      });
    };
  },

  // ---- localStorage (absent or refusing in some private modes: then nothing is kept)
  hd_ls_get__deps: ['malloc'],
  hd_ls_get: function (key, failed) {
    var v = null;
    HEAP32[failed >> 2] = 0;
    try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { HEAP32[failed >> 2] = 1; }
    if (v === null) return 0;
    var len = lengthBytesUTF8(v) + 1, p = _malloc(len);
    stringToUTF8(v, p, len);
    return p;
  },
  hd_ls_set: function (key, value) {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) {
      return e && (e.name === 'QuotaExceededError' || e.code === 22) ? 2 : 0;
    }
  },
  hd_ls_remove: function (key) {
    try { window.localStorage.removeItem(UTF8ToString(key)); return 1; } catch (e) { return 0; }
  },

  // ---- save files: an export is a download, an import the file the player picks
  hd_download: function (name, text) {
    var blob = new Blob([UTF8ToString(text)], {type: 'application/json'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  },
  hd_pick_file__deps: ['malloc', 'free'],
  hd_pick_file: function (limit) {
    var copy = function (v) {
      var len = lengthBytesUTF8(v) + 1, p = _malloc(len);
      stringToUTF8(v, p, len);
      return p;
    };
    // `fault` is 'tooLarge' or 'unreadable' when there is no text; the game words it in its language.
    var answer = function (text, fault, name) {
      var t = text === null ? 0 : copy(text), w = copy(fault || ''), n = copy(name || '');
      Module._hd_file_chosen(t, w, n);
      if (t) _free(t);
      _free(w);
      _free(n);
    };
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = '.json,application/json';
    input.style.display = 'none';
    input.addEventListener('change', function () {
      var f = input.files && input.files[0];
      input.remove();
      if (!f) return;
      if (f.size > limit) { answer(null, 'tooLarge', f.name); return; }
      f.text().then(function (t) { answer(t); }, function () { answer(null, 'unreadable', f.name); });
    });
    document.body.appendChild(input);
    input.click();
  },
});

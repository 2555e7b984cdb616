// The page around the viewer core. It does only what a PC would do around the DOS program:
// draws the text screen's cells with the glyphs of code page 437, turns the browser's key events
// into the keyboard's (scan code, character code) pairs, and carries out the writes of the T
// command. Every rule of the viewer itself runs in the core (web/web_viewer.cc).
//
// `font` (the glyphs and the text each byte shows as), `pcAttribute` (the 16 colours and the
// attribute's blink bit) and `createViewer` (the core's factory) are put inline before this
// script by web/make_page.cc.
'use strict';
(() => {
  const kColumns = 80;
  const kRows = 25;
  const kCellWidth = 8;
  const kCellHeight = 16;
  const kWidth = kColumns * kCellWidth;
  const kHeight = kRows * kCellHeight;
  const kNoKey = -1;
  // The VGA's 16 text colours, 0xRRGGBB, in PC order, as every picture of the screen has them.
  const kPalette = pcAttribute.palette;
  // The VGA at 70 frames a second turns blinking text on and off every 16 frames and the
  // cursor every 8; its cursor covers rows 13 and 14 of the cell, in the cell's foreground.
  const kTextBlinkMs = 16000 / 70;
  const kCursorBlinkMs = 8000 / 70;
  const kCursorRows = [13, 14];
  const kBlinkBit = pcAttribute.blinkBit;
  // The character of the cell that ends each line of a document's text from the core.
  const kLineEnd = 0x0a;
  // The page's gap between its parts, in CSS pixels (page.html's main); the smallest scale the
  // screen is drawn at; the share of a cell's height that the text layer's glyphs take.
  const kGap = 8;
  const kSmallestScale = 0.25;
  const kGlyphShare = 0.8;
  // Browser key names and the names the core knows them by (those of `selfview view --keys`).
  const kKeyNames = {
    ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down', Home: 'Home',
    End: 'End', PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del', Escape: 'Esc',
    Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab', F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4',
    F5: 'F5', F6: 'F6', F7: 'F7', F8: 'F8', F9: 'F9', F10: 'F10',
  };
  // Keys whose character is the same with Shift: the PC gives the unshifted pair.
  const kShiftAlike = new Set(['Esc', 'Enter', 'Backspace']);
  // Keys that stay the browser's though the viewer knows them, so that the screen is no
  // keyboard trap: Tab and Shift+Tab move the focus on, F6, Ctrl+L and Alt+D reach the
  // address bar.
  const kBrowserKeys = new Set(['Tab', 'Shift+Tab', 'F6', 'Ctrl+l', 'Ctrl+L', 'Alt+d', 'Alt+D']);
  // The viewer's commands are told by scan code: F opens the find prompt, C finds again.
  const kScanFind = 0x21;
  const kScanFindNext = 0x2e;
  // Where the cursor stands while no prompt is open: the end of the status row.
  const kStatusCursor = {row: kRows - 1, column: kColumns - 1};
  // The status row's position, as its template shows it.
  const kPosition = /Row \d+ +Col \d+/;

  const $ = (id) => document.getElementById(id);
  // With script the text layer is the text: the text that the page holds for readers without
  // one is left for printing, and the heading for screen readers.
  document.documentElement.classList.add('scripted');
  $('title').classList.add('unseen');
  const screenBox = $('screen');
  const canvas = $('pixels');
  const textLayer = $('text');
  const live = $('live');
  // The text layer: one element a row, which a screen reader reads as a line, and in it one
  // text node for each run of one pair of colours.
  const rowElements = Array.from({length: kRows}, () => {
    const element = document.createElement('div');
    element.setAttribute('role', 'listitem');
    textLayer.append(element);
    return element;
  });
  // The cells that each row of the text layer holds.
  const layerCells = rowElements.map(() => new Uint8Array(0));
  const message = $('message');
  const picker = $('picker');
  // The series that `selfview html` put into the page: a JSON list of documents, each with its
  // file's name, its title, size and lines and the packaged file in base64; empty on the reader
  // page.
  const storedText = $('document').textContent.trim();
  const storedSeries = storedText ? JSON.parse(storedText) : [];
  const context = canvas.getContext('2d', {alpha: false});
  const image = context.createImageData(kWidth, kHeight);
  const pixels = new Uint32Array(image.data.buffer);
  const glyphs = Uint8Array.from(atob(font.glyphs), (c) => c.charCodeAt(0));
  // Canvas pixels are bytes R, G, B, A in memory; as little-endian words, A B G R.
  const colours = kPalette.map((rgb) =>
    (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16)) >>> 0);

  // What the core last showed, and what the page has painted of it.
  let video = new Uint8Array(2 * kColumns * kRows);
  let cursor = {row: 0, column: 0};
  let lines = Array(kRows).fill('');
  let textOn = true;
  let cursorOn = true;
  // A reader who asks for less motion sees blinking text steadily and the cursor always lit.
  const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  let blinking = !lessMotion.matches;
  let framePending = false;
  let firstFrameMs = null;
  // The run that keys go to: a fresh core instance for each document opened.
  let session = null;
  // Whether the page has begun: the keys can be read, and a document opened or asked for.
  let ready = false;
  // Whether a file chosen or dropped is being read.
  let reading = false;
  let openedBytes = null;
  const idleWaiters = [];
  // Per key: from the key event to its frame painted, and to the core's screen ready for it.
  const latencies = [];
  const runTimes = [];

  function paint() {
    framePending = false;
    for (let row = 0; row < kRows; ++row) {
      for (let column = 0; column < kColumns; ++column) {
        const at = 2 * (row * kColumns + column);
        const attribute = video[at + 1];
        const back = colours[(attribute >> 4) & 7];
        const fore = !textOn && attribute & kBlinkBit ? back : colours[attribute & 15];
        const glyph = video[at] * kCellHeight;
        let p = row * kCellHeight * kWidth + column * kCellWidth;
        for (let y = 0; y < kCellHeight; ++y, p += kWidth) {
          let bits = glyphs[glyph + y];
          if (cursorOn && row === cursor.row && column === cursor.column && kCursorRows.includes(y)) {
            bits = 0xff;
          }
          for (let x = 0; x < kCellWidth; ++x) pixels[p + x] = bits & (0x80 >> x) ? fore : back;
        }
      }
    }
    context.putImageData(image, 0, 0);
    const text = [];
    for (let row = 0; row < kRows; ++row) {
      const cells = video.subarray(2 * row * kColumns, 2 * (row + 1) * kColumns);
      text.push(rowText(cells).replace(/ +$/, ''));
      if (!cells.every((b, i) => b === layerCells[row][i])) {
        layerCells[row] = cells.slice();
        rowElements[row].replaceChildren(...colourRuns(cells.subarray(0, 2 * text[row].length)));
      }
    }
    lines = text;
  }

  // The text of a row of cells (character, attribute), each byte as its glyph.
  function rowText(cells) {
    let line = '';
    for (let i = 0; i < cells.length; i += 2) line += font.text[cells[i]];
    return line;
  }

  // A row of cells as a span for each run of one pair of colours, holding the run's text as one
  // text node and its colours, for the text shown as lines instead of the screen (and for
  // print). Blinking takes no part in the colours.
  function colourRuns(cells) {
    const runs = [];
    for (let i = 0; i < cells.length;) {
      const attribute = cells[i + 1] & ~kBlinkBit;
      let end = i;
      while (end < cells.length && (cells[end + 1] & ~kBlinkBit) === attribute) end += 2;
      const span = document.createElement('span');
      span.textContent = rowText(cells.subarray(i, end));
      span.style.setProperty('--fore', cssColour(attribute & 15));
      span.style.setProperty('--back', cssColour((attribute >> 4) & 7));
      runs.push(span);
      i = end;
    }
    return runs;
  }

  const cssColour = (index) => `#${kPalette[index].toString(16).padStart(6, '0')}`;


  function requestPaint() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(() => {
      paint();
      const now = performance.now();
      if (firstFrameMs === null && session && session.presented) firstFrameMs = now;
      if (session && session.keyStamp !== null && session.waiting) {
        latencies.push(now - session.keyStamp);
        session.keyStamp = null;
      }
      settle();
    });
  }

  // Blinking text and the cursor change the picture on their own clock, as on the PC.
  setInterval(() => { cursorOn = !cursorOn || !blinking; requestPaint(); }, kCursorBlinkMs);
  setInterval(() => { textOn = !textOn || !blinking; requestPaint(); }, kTextBlinkMs);
  lessMotion.addEventListener('change', () => {
    blinking = !lessMotion.matches;
    textOn = cursorOn = true;
    requestPaint();
  });

  // The screen is drawn as large as the window holds it with all above it and the line below
  // it, at a whole multiple of 8 x 16 CSS pixels a cell, so that it grows with the browser's
  // zoom. A window too narrow for even one (a phone held upright) gets the screen scaled
  // smoothly to its width, and the offer to turn the phone or to read the text layer as lines
  // of text. The page may go on below (the touch bar, the footer): where its scroll bar takes
  // room from the window, the screen leaves that room to it.
  function fit() {
    const scaleFor = (width) => {
      const top = screenBox.getBoundingClientRect().top + window.scrollY;
      const around = top + kGap + $('leave').getBoundingClientRect().height;
      const room = Math.min(width / kWidth, (window.innerHeight - around) / kHeight);
      return room >= 1 ? Math.floor(room) : Math.max(room, kSmallestScale);
    };
    const pageHeight = (scale) =>
      document.body.getBoundingClientRect().height - canvas.getBoundingClientRect().height +
      kHeight * scale;
    // The window's width without a scroll bar, whether or not one shows now.
    const root = document.documentElement;
    const whole = root.clientWidth + (root.scrollHeight > root.clientHeight ? scrollBarWidth : 0);
    let scale = scaleFor(whole);
    if (pageHeight(scale) > window.innerHeight) scale = scaleFor(whole - scrollBarWidth);
    canvas.classList.toggle('smooth', scale < 1);
    $('narrow').hidden = scale >= 1 && !document.body.classList.contains('as-text');
    $('turn').hidden = window.innerWidth > window.innerHeight;  // held upright, it may turn
    const width = kWidth * scale;
    const height = kHeight * scale;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    // The text lies over the pixels, invisible, so that it can be selected where it shows: its
    // monospace font, its glyphs as wide as its M, is stretched to make 80 of them the screen's
    // width.
    const cellHeight = height / kRows;
    textLayer.style.fontSize = `${cellHeight * kGlyphShare}px`;
    textLayer.style.lineHeight = `${cellHeight}px`;
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(kColumns);
    textLayer.append(probe);
    const natural = probe.getBoundingClientRect().width;
    probe.remove();
    textLayer.style.transform = natural ? `scaleX(${width / natural})` : 'none';
  }
  window.addEventListener('resize', fit);
  // The width a vertical scroll bar takes from the window: none where scroll bars lie over the
  // page, as on phones.
  const scrollBarWidth = (() => {
    const probe = document.createElement('div');
    probe.style.cssText = 'position: absolute; visibility: hidden; overflow: scroll; width: 100px';
    document.body.append(probe);
    const width = probe.offsetWidth - probe.clientWidth;
    probe.remove();
    return width;
  })();

  // Resolves every wait for the page to settle: its last screen is painted, and the core waits
  // for a key with none queued, or has ended, or the document was refused.
  function settle() {
    const settled = ready && !reading && !framePending &&
                    (!session || session.finished || (session.waiting && !session.queue.length));
    if (settled) idleWaiters.splice(0).forEach((resolve) => resolve());
  }

  function say(text) {
    message.textContent = text;
  }

  // Puts a sentence into the live region. A screen reader says only what changed there, so the
  // same sentence again (a second find that fails) is told apart by a no-break space after it.
  function tell(text) {
    live.textContent = live.textContent === text ? `${text}\u00a0` : text;
  }

  // Tells a screen reader, through the live region, what a key changed, not the whole screen:
  // the question of a prompt it opened (the rows it wrote), the position on the status row
  // when it moved or a prompt closed, and a find that left the view where it was (no other
  // line holds the text).
  function announce(before, was, after, now, key) {
    if (!session.presented || key === kNoKey) return;
    const atStatus = (c) => c.row === kStatusCursor.row && c.column === kStatusCursor.column;
    const row = (cells, r) => rowText(cells.subarray(2 * r * kColumns, 2 * (r + 1) * kColumns));
    const position = (cells) => (row(cells, kStatusCursor.row).match(kPosition) || [''])[0];
    if (!atStatus(now)) {
      if (!atStatus(was)) {
        session.field = row(after, now.row).slice(session.prompt.field.column).trim();
        return;  // a key typed in the prompt
      }
      session.prompt = {opener: key, field: now, from: position(before)};
      session.field = row(after, now.row).slice(now.column).trim();
      const question = [];
      for (let r = 0; r < kRows; ++r) {
        const text = row(after, r).trim();
        if (text && text !== row(before, r).trim()) question.push(text);
      }
      tell(question.join(' '));
      return;
    }
    const scan = (k) => k >> 8;
    const from = atStatus(was) ? position(before) : session.prompt.from;
    const searched = atStatus(was)
        ? scan(key) === kScanFindNext
        : scan(session.prompt.opener) === kScanFind && key === coreKey('Enter') && session.field !== '';
    if (searched && position(after) === from) {
      tell(`No other line holds it; the view stays at ${from}.`);
    } else if (!atStatus(was) || position(after) !== from) {
      tell(position(after));
    }
  }

  // One run of the core on one packaged file. The core calls these methods as Module.page.
  class Session {
    constructor() {
      this.queue = [];
      this.wake = null;
      this.waiting = false;
      this.finished = false;  // refused, or ended by Esc
      this.exited = false;    // ended by Esc
      this.keyStamp = null;
      this.presented = false;  // whether the core has shown a screen
      this.lastKey = kNoKey;   // the key the core read last
      this.opener = kNoKey;    // the key that opened the prompt on the screen
    }

    press(key, stamp) {
      if (this.finished || key === kNoKey) return;
      if (this.wake) {
        const wake = this.wake;
        this.wake = null;
        this.waiting = false;
        this.keyStamp = stamp;
        this.lastKey = key;
        wake(key);
      } else {
        this.queue.push(key);
      }
    }

    takeKey() {
      if (!this.queue.length) return kNoKey;
      this.lastKey = this.queue.shift();
      return this.lastKey;
    }

    waitKey() {
      return new Promise((resolve) => {
        this.wake = resolve;
        this.waiting = true;
        settle();
      });
    }

    present(cells, row, column) {
      if (this !== session) return;
      if (!this.presented) showTitle(cells);
      this.presented = true;
      if (this.keyStamp !== null) runTimes.push(performance.now() - this.keyStamp);
      announce(video, cursor, cells, {row, column}, this.lastKey);
      video = cells;
      cursor = {row, column};
      requestPaint();
    }

    download(name, bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    // A printer gets the bytes as they are: the page prints each as its glyph, and the line ends
    // (CR LF, or a lone CR or LF) as line ends.
    print(bytes) {
      let text = '';
      for (let i = 0; i < bytes.length; ++i) {
        const b = bytes[i];
        if (b === 0x0d && bytes[i + 1] === 0x0a) continue;
        text += b === 0x0d || b === 0x0a ? '\n' : font.text[b];
      }
      $('print-copy').textContent = text;
      document.documentElement.classList.add('printing');
      window.print();
    }

    // Something the reader should know of the document shown, said above the screen.
    notice(text) {
      if (this === session) say(text);
    }

    refuse(reason) {
      this.finished = true;
      say(`This file cannot be shown: it is ${reason}.`);
      screenBox.hidden = true;
      $('leave').hidden = true;
      picker.hidden = storedSeries.length !== 0;
      settle();
    }

    ended() {
      this.finished = true;
      this.exited = true;
      say('The viewer has ended. Press Enter to read the document again.');
      settle();
    }
  }

  // The page's title and heading follow the document shown: its title row, trimmed.
  function showTitle(cells) {
    const title = rowText(cells.subarray(0, 2 * kColumns)).trim();
    document.title = title;
    $('title').textContent = title;
  }

  // After T to a printer, the next print is the browser's own again: the document's text.
  window.addEventListener('afterprint', () => document.documentElement.classList.remove('printing'));

  // The document shown that the page holds no text of (one read from a file), whose text the
  // core makes when it is printed, and the <pre> made last, for the document it was made for.
  let printing = null;
  let made = {entry: null, text: null};
  window.addEventListener('beforeprint', () => {
    if (!printing || !keyCore) return;
    if (made.entry !== printing) {
      made.text?.remove();
      made = {entry: printing, text: document.createElement('pre')};
      const at = keyCore._malloc(printing.bytes.length);
      keyCore.HEAPU8.set(printing.bytes, at);
      const start = keyCore._selfview_text(at, printing.bytes.length);
      const cells = keyCore.HEAPU8.slice(start, start + keyCore._selfview_text_size());
      keyCore._free(at);
      for (let from = 0, end = 0; end < cells.length; end += 2) {
        if (cells[end] !== kLineEnd) continue;
        made.text.append(...colourRuns(cells.subarray(from, end)), '\n');
        from = end + 2;
      }
      $('document-text').append(made.text);
    }
    made.text.classList.add('shown');
  });

  async function open(bytes) {
    openedBytes = bytes;
    session = new Session();
    const own = session;
    say('');
    screenBox.hidden = false;
    $('leave').hidden = false;
    picker.hidden = storedSeries.length !== 0;
    fit();
    screenBox.focus();
    const core = await createViewer({page: own});
    const at = core._malloc(bytes.length);
    core.HEAPU8.set(bytes, at);
    await core.ccall('selfview_run', null, ['number', 'number'], [at, bytes.length], {async: true});
  }

  // The keystroke that the core gives a key name, or a code point of a typed character. An
  // instance that runs no viewer answers: one that waits for a key must not be called into, as
  // its suspended frames lie on its stack.
  let keyCore = null;
  function coreKey(name) {
    return keyCore ? keyCore.ccall('selfview_key', 'number', ['string'], [name]) : kNoKey;
  }
  function glyphKey(code) {
    return keyCore ? keyCore._selfview_glyph_key(code) : kNoKey;
  }

  // The keystroke of a browser key event, or kNoKey for one the viewer has no use for (which
  // the browser then keeps: F11, F12, Ctrl+Shift+I ...). AltGr types a character, so it counts
  // as no modifier.
  function keystroke(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const ctrl = event.ctrlKey && !altGraph;
    const alt = event.altKey && !altGraph;
    const named = kKeyNames[event.key];
    if (named) {
      const shift = event.shiftKey && !kShiftAlike.has(named);
      const name = (alt ? 'Alt+' : ctrl ? 'Ctrl+' : shift ? 'Shift+' : '') + named;
      return kBrowserKeys.has(name) ? kNoKey : coreKey(name);
    }
    const characters = [...event.key];
    if (characters.length !== 1) return kNoKey;  // Shift, Dead, Unidentified ...
    const code = event.key.codePointAt(0);
    if (code >= 0x80) return ctrl || alt ? kNoKey : glyphKey(code);
    const name = (alt ? 'Alt+' : ctrl ? 'Ctrl+' : '') + event.key;
    return kBrowserKeys.has(name) ? kNoKey : coreKey(name);
  }

  function selectionInScreen() {
    const selection = window.getSelection();
    return selection && !selection.isCollapsed && textLayer.contains(selection.anchorNode);
  }

  function onKey(event) {
    if (!session || event.isComposing) return;
    if (session.finished) {
      if (session.exited && event.key === 'Enter') {
        event.preventDefault();
        open(openedBytes);
      }
      return;
    }
    // With text selected, the browser's Ctrl+C copies it; otherwise Ctrl+C is the viewer's C.
    if (event.ctrlKey && event.key === 'c' && selectionInScreen()) return;
    const key = keystroke(event);
    if (key === kNoKey) return;
    event.preventDefault();
    session.press(key, event.timeStamp);
  }
  screenBox.addEventListener('keydown', onKey);

  // The bar of on-page keys, for a touch screen. A press goes to the viewer without taking the
  // focus from the screen; "Type" brings up the touch keyboard for a prompt's text.
  const keyBar = $('keys');
  const typing = $('typing');
  if (window.matchMedia('(any-pointer: coarse)').matches) keyBar.classList.add('shown');
  for (const button of keyBar.querySelectorAll('button[data-key]')) {
    const press = (event) => {
      if (session) session.press(coreKey(button.dataset.key), event.timeStamp);
      screenBox.focus();
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      press(event);
    });
    // A click without a pointer press is a key's: Enter or Space on the button.
    button.addEventListener('click', (event) => { if (event.detail === 0) press(event); });
  }
  $('type').addEventListener('pointerdown', (event) => {
    event.preventDefault();
    typing.focus();
  });
  typing.addEventListener('keydown', onKey);
  // A touch keyboard may compose a word in the field, rewriting it at each letter; only the
  // text it commits goes to the viewer, once, when the composition ends (or at once, when it
  // types without composing).
  let composing = false;
  function typeField(stamp) {
    const text = typing.value;
    typing.value = '';
    for (const character of text) {
      if (session) session.press(glyphKey(character.codePointAt(0)), stamp);
    }
  }
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', (event) => {
    composing = false;
    typeField(event.timeStamp);
  });
  typing.addEventListener('input', (event) => {
    if (!composing && !event.isComposing) typeField(event.timeStamp);
  });

  // The offer for a narrow window: the text layer as lines of text, in place of the screen.
  $('as-text').addEventListener('click', () => {
    const on = document.body.classList.toggle('as-text');
    $('as-text').setAttribute('aria-pressed', String(on));
    $('as-text').textContent = on ? 'show the screen again' : 'show the screen as lines of text';
    fit();
  });

  // For tests and measurements: what the page shows, and when it has settled.
  window.selfview = {
    screen: () => ({video: Array.from(video), cursor, lines}),
    settled: () => new Promise((resolve) => { idleWaiters.push(resolve); settle(); }),
    latencies: () => ({painted: latencies.slice(), run: runTimes.slice()}),
    firstFrameMs: () => firstFrameMs,
    stopBlinking: () => { blinking = false; textOn = true; cursorOn = true; requestPaint(); },
  };

  // The two instances start together, so the first frame waits for no more than its own.
  let keyCoreReady = null;
  function startKeyCore() {
    keyCoreReady = createViewer({page: null}).then((core) => {
      keyCore = core;
      ready = true;
      settle();
      return core;
    });
  }
  startKeyCore();
  // The series: its documents listed as buttons, one shown at a time from its start. The
  // address's fragment names the one shown, by its place from 1 (#3) or by its file's name
  // (#NEWS, the first of that name), so a link can point into the series, and the browser's Back
  // goes to the document shown before.
  const seriesBox = $('series');
  const seriesList = $('series-list');
  let series = [];
  let shown = -1;

  const kSizeFormat = new Intl.NumberFormat('en');
  const plural = (n, what) => `${kSizeFormat.format(n)} ${what}${n === 1 ? '' : 's'}`;

  // Lists the documents; a series of one needs no list.
  function listSeries(documents) {
    series = documents;
    shown = -1;
    seriesList.replaceChildren(...documents.map((entry, i) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      const title = document.createElement('span');
      title.className = 'title';
      title.textContent = entry.title || entry.name;
      const about = document.createElement('span');
      about.className = 'about';
      about.textContent = `${entry.name}, ${plural(entry.size, 'byte')}, ${plural(entry.lines, 'line')}`;
      button.append(title, ' ', about);
      button.setAttribute('aria-current', 'false');
      button.addEventListener('click', () => choose(i));
      item.append(button);
      return item;
    }));
    seriesBox.hidden = documents.length < 2;
  }

  // The place in the series that a fragment names, or -1 for none.
  function placeOf(fragment) {
    let name = fragment.replace(/^#/, '');
    try {
      name = decodeURIComponent(name);
    } catch {
      return -1;
    }
    if (/^[0-9]+$/.test(name)) {
      const place = Number(name) - 1;
      return place < series.length ? place : -1;
    }
    return series.findIndex((entry) => entry.name === name);
  }

  // Shows document i of the series from its start.
  function show(i) {
    shown = i;
    const entry = series[i];
    seriesList.querySelectorAll('button').forEach((button, k) => {
      button.setAttribute('aria-current', k === i ? 'true' : 'false');
      if (k === i) button.scrollIntoView({block: 'nearest'});
    });
    // What the browser prints: the text of this document, which the page holds for its own.
    const own = series === storedSeries;
    $('document-text').querySelectorAll('pre').forEach((text, k) =>
      text.classList.toggle('shown', own && k === i));
    printing = own ? null : entry;
    document.title = entry.title || entry.name;
    if (!entry.bytes) entry.bytes = Uint8Array.from(atob(entry.file), (c) => c.charCodeAt(0));
    open(entry.bytes);
    if (series.length > 1) say(`Document ${i + 1} of ${series.length}: ${document.title}`);
  }

  // The reader's choice from the list: the fragment follows it, and a change of the fragment
  // shows the document.
  function choose(i) {
    const fragment = `#${i + 1}`;
    if (location.hash !== fragment) {
      location.hash = fragment;
    } else {
      show(i);
    }
  }
  window.addEventListener('hashchange', () => {
    const place = placeOf(location.hash);
    if (place >= 0 && place !== shown) show(place);
  });

  // The reader page: packaged documents and texts chosen or dropped, one by one or in folders
  // and zip archives, read as `selfview view` reads them and shown as one series. No file is
  // read before its size is known to lie within the page's limits, so none can exhaust its
  // memory; a file that shows nothing is listed with the reason, in plain words.
  const kMaxFileBytes = 16 * 1024 * 1024;  // the input limit of selfview's commands
  const kMaxArchiveBytes = 64 * 1024 * 1024;  // a zip archive, and all that comes out of it
  const kMaxReadBytes = 64 * 1024 * 1024;  // all the documents and texts read at once
  const kHeadBytes = 16;  // enough of a file's start to know its kind
  const mib = (n) => `${n / (1024 * 1024)} MiB`;
  $('limits').textContent = `The page reads documents and texts of up to ${mib(kMaxFileBytes)} ` +
                            `each and ${mib(kMaxReadBytes)} together, and zip archives of up to ` +
                            `${mib(kMaxArchiveBytes)}.`;
  const refusedList = $('refused');

  // Files that are neither a packaged document nor a text, known by their first bytes, in the
  // words that a reader knows them by. (A zip archive is read, and a gzip file as what it holds;
  // a RIFF file says what it holds at byte 8.)
  const kKinds = [
    [[0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG image'],
    [[0xff, 0xd8, 0xff], 'a JPEG image'],
    [[0x47, 0x49, 0x46, 0x38], 'a GIF image'],
    [[0x25, 0x50, 0x44, 0x46, 0x2d], 'a PDF document'],
    [[0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00], 'an xz-compressed file'],
    [[0x28, 0xb5, 0x2f, 0xfd], 'a Zstandard-compressed file'],
    [[0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c], 'a 7-Zip archive'],
    [[0x52, 0x61, 0x72, 0x21, 0x1a, 0x07], 'a RAR archive'],
    [[0x7f, 0x45, 0x4c, 0x46], 'a Linux or Unix program'],
    [[0x00, 0x61, 0x73, 0x6d], 'a WebAssembly module'],
    [[0x4f, 0x67, 0x67, 0x53], 'an Ogg sound or video file'],
    [[0x49, 0x44, 0x33], 'an MP3 sound file'],
    [[0x66, 0x4c, 0x61, 0x43], 'a FLAC sound file'],
  ];
  const kRiffKinds = {WEBP: 'a WebP image', WAVE: 'a WAV sound file', 'AVI ': 'an AVI video'};
  const kZipStarts = [[0x50, 0x4b, 0x03, 0x04], [0x50, 0x4b, 0x05, 0x06]];
  const kGzipStart = [0x1f, 0x8b];
  const startsWith = (bytes, start, at = 0) => start.every((b, i) => bytes[at + i] === b);
  const ascii = (bytes, from, to) => String.fromCharCode(...bytes.subarray(from, to));

  function kindOf(head) {
    const known = kKinds.find(([start]) => startsWith(head, start));
    if (known) return known[1];
    if (ascii(head, 0, 4) === 'RIFF') return kRiffKinds[ascii(head, 8, 12)] || 'a RIFF sound or video file';
    return null;
  }

  // A file to read: its name (with its folders, for one in a folder or an archive), its size,
  // its first bytes and all of them; or, for one refused before it is read, the reason.
  const fileSource = (file, name) => ({
    name: name || file.webkitRelativePath || file.name,
    size: file.size,
    head: async (n) => new Uint8Array(await file.slice(0, n).arrayBuffer()),
    bytes: async () => new Uint8Array(await file.arrayBuffer()),
  });

  // Inflates a zip entry's deflated data with the browser's own decompressor: at most limit
  // bytes of it, or all of it when limit is its size, which it must then have exactly.
  async function inflate(data, size, limit) {
    const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const out = new Uint8Array(Math.min(size, limit));
    let at = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      const room = out.length - at;
      if (value.length > room && limit >= size) throw new Error('it holds more than its size says');
      out.set(value.subarray(0, room), at);
      at += Math.min(value.length, room);
      if (at === out.length && limit < size) {
        reader.cancel();
        break;
      }
    }
    if (limit >= size && at !== size) throw new Error('it holds less than its size says');
    return out.subarray(0, at);
  }

  // A gzip-compressed file unpacked with the browser's own decompressor, as `selfview view`
  // unpacks one: the text inside, of at most limit bytes. Throws, in plain words, when it holds
  // more, is damaged, or is made of several gzip members (which the browser does not read on).
  async function gunzip(data, limit) {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('gzip')).getReader();
    const chunks = [];
    let size = 0;
    try {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        size += value.length;
        if (size > limit) {
          reader.cancel();
          throw new Error(`a gzip-compressed file that unpacks to more than ${mib(limit)}, ` +
                          'the most this page reads of a document or a text');
        }
        chunks.push(value);
      }
    } catch (error) {
      if (size > limit) throw error;
      throw new Error(/junk/i.test(error.message)
        ? 'a gzip-compressed file of several parts, which this page cannot unpack (selfview view can)'
        : 'a damaged gzip-compressed file');
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }

  // The files of a zip archive: its central directory read, each file's bytes found by its
  // local header and inflated only when asked for. Throws, in plain words, for an archive that
  // cannot be read; a file in it that cannot is a source with its reason.
  function zipSources(bytes, archive) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const kEndSignature = 0x06054b50;
    const kEntrySignature = 0x02014b50;
    const kLocalSignature = 0x04034b50;
    const kEndSize = 22;
    const kEntrySize = 46;
    const kLocalSize = 30;
    const kMaxComment = 0xffff;
    const kStored = 0;
    const kDeflated = 8;
    const kEncrypted = 1;
    let end = -1;
    for (let i = bytes.length - kEndSize; i >= Math.max(0, bytes.length - kEndSize - kMaxComment); --i) {
      if (view.getUint32(i, true) === kEndSignature) {
        end = i;
        break;
      }
    }
    if (end < 0) throw new Error('a damaged zip archive: its list of files is missing');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    if (count === 0xffff || at === 0xffffffff) {
      throw new Error('a zip archive in its large (ZIP64) form, which this page does not read');
    }
    const names = new TextDecoder();
    const sources = [];
    let total = 0;
    for (let k = 0; k < count; ++k) {
      if (at + kEntrySize > bytes.length || view.getUint32(at, true) !== kEntrySignature) {
        throw new Error('a damaged zip archive: its list of files is cut short');
      }
      const flags = view.getUint16(at + 8, true);
      const method = view.getUint16(at + 10, true);
      const packed = view.getUint32(at + 20, true);
      const size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const local = view.getUint32(at + 42, true);
      const name = `${archive}/${names.decode(bytes.subarray(at + kEntrySize, at + kEntrySize + nameLength))}`;
      at += kEntrySize + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      if (name.endsWith('/')) continue;  // a folder
      if (flags & kEncrypted) {
        sources.push({name, refused: 'an encrypted file in a zip archive'});
        continue;
      }
      if (method !== kStored && method !== kDeflated) {
        sources.push({name, refused: 'a file packed in a zip archive in a way this page does not read'});
        continue;
      }
      total += size;
      if (total > kMaxArchiveBytes) {
        throw new Error(`a zip archive whose files come to more than ${mib(kMaxArchiveBytes)}, ` +
                        'the most this page reads');
      }
      const data = () => {
        if (local + kLocalSize > bytes.length || view.getUint32(local, true) !== kLocalSignature) {
          throw new Error('a damaged file in a zip archive');
        }
        const from = local + kLocalSize + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
        if (from + packed > bytes.length) throw new Error('a damaged file in a zip archive');
        return bytes.subarray(from, from + packed);
      };
      const read = async (limit) => {
        if (method === kStored) {
          if (packed !== size) throw new Error('a damaged file in a zip archive');
          return data().subarray(0, limit);
        }
        try {
          return await inflate(data(), size, limit);
        } catch (error) {
          throw new Error(`a damaged file in a zip archive (${error.message})`);
        }
      };
      sources.push({name, size, head: (n) => read(Math.min(n, size)), bytes: () => read(size)});
    }
    return sources;
  }

  // A text as the core's import takes it, read as the command line reads it (a gzip file's
  // content is unpacked before, by gunzip): UTF-16 or UTF-32 after its byte order mark,
  // valid UTF-8 as it is, each brought to normalisation form C so that a letter and a combining
  // accent become the accented letter code page 437 may have. A packaged document, and bytes
  // that are no UTF-8 (which the core then refuses), are passed on as they are.
  async function asCoreText(bytes) {
    if (startsWith(bytes, [0x4d, 0x5a])) return bytes;
    let text = null;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const utf32 = (little) => {
      let out = '';
      for (let at = 4; at + 4 <= bytes.length; at += 4) out += String.fromCodePoint(view.getUint32(at, little));
      if (bytes.length % 4 !== 0) throw new RangeError('the text ends inside a character');
      return out;
    };
    try {
      if (startsWith(bytes, [0xff, 0xfe, 0, 0])) text = utf32(true);
      else if (startsWith(bytes, [0, 0, 0xfe, 0xff])) text = utf32(false);
      else if (startsWith(bytes, [0xff, 0xfe])) text = new TextDecoder('utf-16le', {fatal: true}).decode(bytes);
      else if (startsWith(bytes, [0xfe, 0xff])) text = new TextDecoder('utf-16be', {fatal: true}).decode(bytes);
      else text = new TextDecoder('utf-8', {fatal: true, ignoreBOM: true}).decode(bytes);
    } catch (error) {
      return bytes;
    }
    return new TextEncoder().encode(text.normalize('NFC'));
  }

  // Reads one file with the core, as `selfview view` reads it: its documents, each an entry of
  // the series with its packaged file, or the reason it shows none.
  async function coreRead(bytes, name) {
    bytes = await asCoreText(bytes);
    const core = await keyCoreReady;
    let at = 0;
    try {
      at = core._malloc(bytes.length);
      if (!at) throw new Error('the page has no memory left for it');
      core.HEAPU8.set(bytes, at);
      const answer = JSON.parse(core.ccall('selfview_read', 'string', ['number', 'number', 'string'],
                                           [at, bytes.length, name]));
      (answer.documents || []).forEach((entry, i) => {
        const file = core._selfview_read_file(i);
        entry.bytes = core.HEAPU8.slice(file, file + core._selfview_read_file_size(i));
      });
      return answer;
    } catch (error) {
      // An instance that failed midway is not trusted again: a fresh one answers from now on.
      at = 0;
      keyCore = null;
      startKeyCore();
      return {refused: `it could not be read: ${error.message}`};
    } finally {
      if (at) core._free(at);
    }
  }

  // Reads one source into the series, or into the refusals with its reason. read counts the
  // bytes of the documents and texts read so far, all of which the series keeps.
  async function readSource(source, documents, refusals, read, inArchive) {
    const refuse = (reason) => refusals.push(`${source.name}: not shown: ${reason}`);
    if (source.refused) return refuse(source.refused);
    if (source.size === 0) return refuse('an empty file');
    if (source.size > kMaxArchiveBytes) {
      return refuse(`larger than ${mib(kMaxArchiveBytes)}, the most this page reads`);
    }
    try {
      const head = await source.head(kHeadBytes);
      if (kZipStarts.some((start) => startsWith(head, start))) {
        if (inArchive) return refuse('a zip archive inside a zip archive');
        const inside = zipSources(await source.bytes(), source.name);
        inside.sort(byName);
        for (const entry of inside) await readSource(entry, documents, refusals, read, true);
        return;
      }
      const kind = kindOf(head);
      if (kind) return refuse(`not a packaged document or a text: ${kind}`);
      if (source.size > kMaxFileBytes) {
        return refuse(`larger than ${mib(kMaxFileBytes)}, the most this page reads of a document or a text`);
      }
      // A compressed text is read as the text inside it, titled without its ".gz".
      const gzipped = startsWith(head, kGzipStart);
      const bytes = gzipped ? await gunzip(await source.bytes(), kMaxFileBytes) : await source.bytes();
      if (read.bytes + bytes.length > kMaxReadBytes) {
        return refuse(`the files chosen together come to more than ${mib(kMaxReadBytes)}, ` +
                      'the most this page reads at once');
      }
      read.bytes += bytes.length;
      const title = source.name.replace(/^.*\//, '');
      const answer = await coreRead(bytes, gzipped ? title.replace(/\.gz$/i, '') : title);
      if (answer.refused) return refuse(answer.refused);
      documents.push(...answer.documents.map((entry) => ({...entry, name: source.name})));
    } catch (error) {
      refuse(error.message);
    }
  }

  const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

  // Whether the page of its own documents shows files dropped on it in their place.
  let dropped = false;

  // Reads what the reader chose or dropped, in name order, and shows the series it makes. When
  // nothing in it can be shown, the document shown before stays. On a page of its own documents
  // the series is a new state of the page, which Back leaves for them again.
  async function readAll(gathering) {
    reading = true;
    try {
      const sources = await gathering;
      sources.sort(byName);
      const documents = [];
      const refusals = [];
      const read = {bytes: 0};
      for (const source of sources) await readSource(source, documents, refusals, read, false);
      refusedList.replaceChildren(...refusals.map((text) => {
        const item = document.createElement('li');
        item.textContent = text;
        return item;
      }));
      const notShown = refusals.length ? `${plural(refusals.length, 'file')} not shown, listed above.` : '';
      if (documents.length) {
        listSeries(documents);
        if (storedSeries.length) {
          history.pushState({dropped: true}, '', '#1');
          dropped = true;
        } else {
          history.replaceState(null, '', '#1');
        }
        show(0);
        say([message.textContent, notShown].filter(Boolean).join('; '));
      } else {
        say(`Nothing here can be shown: ${notShown}`);
      }
    } catch (error) {
      say(`These files cannot be read: ${error.message}`);
    } finally {
      reading = false;
      settle();
    }
  }

  // The files inside a dropped folder, every level of it.
  async function entrySources(entry, sources) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      sources.push(fileSource(file, entry.fullPath.replace(/^\//, '')));
    } else if (entry.isDirectory) {
      const folder = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => folder.readEntries(resolve, reject));
        if (!batch.length) break;
        for (const inner of batch) await entrySources(inner, sources);
      }
    }
  }

  for (const input of [$('file'), $('folder')]) {
    input.addEventListener('change', () => {
      if (input.files.length) readAll(Promise.resolve([...input.files].map((file) => fileSource(file))));
      input.value = '';
    });
  }
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    picker.classList.add('over');
  });
  window.addEventListener('dragleave', () => picker.classList.remove('over'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    picker.classList.remove('over');
    // Files dropped on a page of its own documents replace them only when the reader says so.
    const names = [...event.dataTransfer.files].map((file) => file.name).join(', ');
    if (storedSeries.length && !window.confirm(`Show ${names} in place of this page's documents?`)) return;
    // The entries are taken while the event lasts; their files are read after it.
    const entries = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
    if (entries.length && entries.every(Boolean)) {
      readAll((async () => {
        const sources = [];
        for (const entry of entries) await entrySources(entry, sources);
        return sources;
      })());
    } else if (event.dataTransfer.files.length) {
      readAll(Promise.resolve([...event.dataTransfer.files].map((file) => fileSource(file))));
    }
  });

  window.addEventListener('popstate', (event) => {
    if (!dropped || event.state) return;
    dropped = false;
    listSeries(storedSeries);
    show(Math.max(placeOf(location.hash), 0));
  });

  if (storedSeries.length) {
    listSeries(storedSeries);
    const place = placeOf(location.hash);
    show(place >= 0 ? place : 0);
    if (place < 0 && location.hash.length > 1) {
      say(`No document of this page is called "${location.hash.slice(1)}": here is the first.`);
    }
  } else {
    picker.hidden = false;
  }
})();

// The web page in headless Chromium: for documents and key scripts that press every command
// and every prompt key, the page's cells and cursor equal `selfview view --keys ... --dump=cells`;
// T downloads, prints or discards the stored text; the pixels are the glyphs' and the colours'.
// And the page for every reader: axe-core's rules, the keyboard, the live region, the screen's
// size in every window, print, reduced motion, no script and a composing keyboard.
//
//   node page_test.mjs SELFVIEW UNIFONT.HEX WORK_FOLDER
//
// Exits 77 (CTest's skip) when puppeteer-core or Chromium is not installed.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {deflateRawSync, gzipSync} from 'node:zlib';
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {after, before, describe, test} from 'node:test';

const kSkip = 77;
const [selfview, unifontHex, work] = process.argv.slice(2).map((p) => resolve(p));
let browserModule;
try {
  browserModule = await import('./browser.mjs');
} catch (error) {
  console.log(`SKIPPED: puppeteer-core is not installed (npm ci in web/): ${error.message}`);
  process.exit(kSkip);
}
const {kChromium, launch, pressKeys, settled} = browserModule;
if (!existsSync(kChromium)) {
  console.log(`SKIPPED: no Chromium at ${kChromium}`);
  process.exit(kSkip);
}

rmSync(work, {recursive: true, force: true});
mkdirSync(work, {recursive: true});
const downloads = join(work, 'downloads');
const cliFolder = join(work, 'cli');  // where the CLI's own T commands write
mkdirSync(downloads);
mkdirSync(cliFolder);

const run = (args, cwd = work) => execFileSync(selfview, args, {cwd, maxBuffer: 1 << 24});

// The documents: the sample; a text that opens with a colour code and holds blinking colours,
// control glyphs, a line wider than the screen and bookmarks; and the same packed, so that the
// page also reads a packaged document.
const welcome = resolve(import.meta.dirname, '../examples/welcome.txt');
const marks = join(work, 'marks.txt');
writeFileSync(marks, Buffer.concat([
  Buffer.from('~1EOpens in yellow on blue~#1\r\n~9Fblinks~1E, ~F0blinks too~1E and stops\r\n'),
  Buffer.from('glyphs: \u263a\u263b\u2665 \u2591\u2592\u2593 \u00e9\u00e8 tilde ~~ and ~#2 marks\r\n'),
  Buffer.from(`${'wide '.repeat(40)}end\r\n`),
  Buffer.from(Array.from({length: 40}, (_, i) => `line ${i + 5}${i === 30 ? ' ~#1' : ''}\r\n`).join('')),
]));
const marksExe = join(work, 'marks.EXE');
run(['pack', marks, '-o', marksExe, '--title', 'Marks <& "quotes">']);

const documents = {welcome, marks, marksExe};
const pages = {};
for (const [name, path] of Object.entries(documents)) {
  pages[name] = join(work, `${name}.html`);
  run(['html', path, '-o', pages[name]]);
}
const reader = join(work, 'reader.html');
run(['html', '-o', reader]);

// Every command key, every prompt and every key of the line editor, with their Ctrl, Alt and
// Shift forms and keys that do nothing, in scripts short enough to read.
const kScripts = [
  '',
  'PgDn PgDn Down Down Up Right Right Right Left End PgUp Home',
  'F t i l d e Enter C C c Ctrl+C',
  'N 3 0 Enter n 9 9 9 9 Enter Ctrl+N 1 Esc',
  'F1 F3 F10 F2 F1 F4 F5',
  'F a b c Left Left Ins x y Home Del End Backspace Right Enter',
  'f Space Esc',
  'Shift+F1 Ctrl+F1 Alt+F1 Enter Space 1 q Ctrl+PgDn',
  'Alt+F w i d e Enter Alt+C',
  'T Esc',
  'T',
  'T Enter',
  'End Esc',
];

// The page's screen as `--dump=cells` prints it: the rows, the attribute runs, the cursor.
function describe_(screen) {
  const hex = (n) => n.toString(16).toUpperCase().padStart(2, '0');
  let out = screen.lines.map((line) => `${line}\n`).join('') + 'attributes:\n';
  for (let row = 0; row < 25; ++row) {
    const runs = [];
    for (let column = 0; column < 80;) {
      const attribute = screen.video[2 * (row * 80 + column) + 1];
      let end = column;
      while (end < 80 && screen.video[2 * (row * 80 + end) + 1] === attribute) ++end;
      runs.push(`${hex(attribute)}*${end - column}`);
      column = end;
    }
    out += `${runs.join(' ')}\n`;
  }
  return out + `cursor: row ${screen.cursor.row}, column ${screen.cursor.column}\n`;
}

let chromium;
before(async () => { chromium = await launch(); });
after(async () => { await chromium.close(); });

// A fresh tab on a page, downloads going to `downloads`, printing recorded instead of shown,
// in a window of 1400 x 1000 or `viewport`; `prepare` sets the tab up before it loads.
async function open(file, {viewport = {width: 1400, height: 1000, deviceScaleFactor: 1},
                           prepare = async () => {}} = {}) {
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // What the page's Content-Security-Policy refused, among others.
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.errors = errors;
  await page.evaluateOnNewDocument(() => {
    window.printed = [];
    window.print = () => window.printed.push(document.getElementById('print-copy').textContent);
  });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.setViewport(viewport);
  await prepare(page);
  await page.goto(`file://${file}`);
  if (await page.evaluate(() => !!window.selfview)) await settled(page);
  return page;
}

async function screenAfter(page, keys) {
  await pressKeys(page, keys);
  await settled(page);
  return describe_(await page.evaluate(() => window.selfview.screen()));
}

for (const [name, path] of Object.entries(documents)) {
  describe(`the page of ${name} shows what view --dump=cells shows`, {timeout: 60000}, () => {
    for (const keys of kScripts) {
      test(`keys "${keys}"`, async () => {
        const expected = run(['view', path, '--keys', keys, '--dump=cells'], cliFolder).toString();
        const page = await open(pages[name]);
        try {
          assert.equal(await screenAfter(page, keys), expected);
          assert.deepEqual(page.errors, []);
        } finally {
          await page.close();
        }
      });
    }
  });
}

// Waits at most 5 s for a downloaded file to be complete.
async function downloaded(name) {
  const path = join(downloads, name);
  for (let i = 0; i < 100; ++i) {
    if (existsSync(path) && !readdirSync(downloads).some((f) => f.endsWith('.crdownload'))) {
      return readFileSync(path);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${name} was not downloaded`);
}

// Gives the files to the picker SELECTOR and waits until the page has read them: its change
// event comes when the browser has gathered the files (a folder's later than a file's), so
// the page is asked to settle only once it has begun reading.
// Waits for document `place` (from 1) of the series list to be the one shown, then for the page
// to settle. A choice goes through the fragment, whose change the page hears a moment later:
// until then the document before still settles.
const settledOn = async (page, place) => {
  await page.waitForSelector(`#series-list li:nth-child(${place}) button[aria-current="true"]`,
                             {timeout: 5000});
  await settled(page);
};

const upload = async (page, selector, paths, ms = 5000) => {
  await page.$eval(selector, (input) => {
    window.changeTaken = new Promise((resolve) => input.addEventListener('change', resolve, {once: true}));
  });
  await (await page.$(selector)).uploadFile(...paths);
  await page.evaluate(() => window.changeTaken);
  await settled(page, ms);
};

describe('T in the page', {timeout: 60000}, () => {
  test('a file name downloads the stored text byte for byte, the page staying as view leaves it', async () => {
    const keys = 'T c o p y . t x t Enter';
    const page = await open(pages.marksExe);
    try {
      assert.equal(await screenAfter(page, keys),
                   run(['view', marksExe, '--keys', keys, '--dump=cells'], cliFolder).toString());
      assert.deepEqual(await downloaded('copy.txt'), run(['unpack', marksExe]));
    } finally {
      await page.close();
    }
  });

  test('LPT1, LPT2 and PRN print the text, NUL keeps nothing', async () => {
    const page = await open(pages.marksExe);
    try {
      const before = readdirSync(downloads).sort();
      // Esc empties the field, which otherwise shows the name given before.
      await pressKeys(page, 'T L P T 1 Enter T Esc T l p t 2 : Enter T Esc T P r n Enter');
      await pressKeys(page, 'T Esc T N U L Enter');
      await settled(page);
      const text = run(['unpack', marksExe, '--utf8']).toString();
      assert.deepEqual(await page.evaluate(() => window.printed), [text, text, text]);
      assert.deepEqual(readdirSync(downloads).sort(), before);
    } finally {
      await page.close();
    }
  });
});

describe('the touch bar', {timeout: 60000}, () => {
  test('shows on a touch screen, its keys 44 px at least, and presses them', async () => {
    const page = await chromium.browser.newPage();
    try {
      await page.setViewport({width: 900, height: 800, deviceScaleFactor: 1, hasTouch: true});
      await page.goto(`file://${pages.welcome}`);
      await settled(page);
      const small = await page.evaluate(() => [...document.querySelectorAll('#keys button')]
        .map((button) => [button.textContent, button.getBoundingClientRect()])
        .filter(([, box]) => box.width < 44 || box.height < 44).map(([text]) => text));
      assert.deepEqual(small, []);
      // Digits come from the touch keyboard, through Type; Backspace takes one back.
      const keys = ['PgDn', 'PgDn', 'Up', 'F3', 'Right', 'n', '1 2', 'Backspace', 'Enter', 'n', 'Esc'];
      for (const key of keys) {
        if (key.includes(' ')) {
          await page.tap('#type');
          await page.keyboard.type(key.replaceAll(' ', ''));
        } else {
          await page.tap(`#keys button[data-key="${key}"]`);
        }
        await settled(page);
      }
      const expected = run(['view', welcome, '--keys', keys.join(' '), '--dump=cells']).toString();
      assert.equal(describe_(await page.evaluate(() => window.selfview.screen())), expected);
    } finally {
      await page.close();
    }
  });
});

describe('the picture', {timeout: 60000}, () => {
  test('is 80 x 25 cells of 8 x 16 glyphs from Unifont, at a whole scale, in the 16 colours', async () => {
    const page = await open(pages.welcome);
    try {
      await page.evaluate(() => window.selfview.stopBlinking());
      await settled(page);
      const canvas = await page.$('#pixels');
      const png = await canvas.screenshot({encoding: 'base64'});
      // The window of 1400 x 1000 fits the screen twice its size.
      const scale = 2;
      const sample = [];
      for (let i = 0; i < 400; ++i) {
        sample.push([(i * 7919) % (640 * scale), (i * 104729) % (400 * scale)]);
      }
      const {width, height, values} = await page.evaluate(async (data, points) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const context = c.getContext('2d');
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, c.width, c.height).data;
        const values = points.map(([x, y]) => {
          const at = 4 * (y * c.width + x);
          return (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
        });
        return {width: c.width, height: c.height, values};
      }, png, sample);
      assert.deepEqual([width, height], [640 * scale, 400 * scale]);

      const cells = run(['view', welcome, '--dump=cells']).toString().split('\n');
      const rows = cells.slice(0, 25).map((line) => [...line.padEnd(80)]);
      const attributes = cells.slice(26, 51).map((line) => line.split(' ').flatMap((r) => {
        const [attribute, count] = r.split('*');
        return Array(Number(count)).fill(parseInt(attribute, 16));
      }));
      const glyphs = new Map(readFileSync(unifontHex, 'latin1').split('\n').map((line) => {
        const [code, bits] = line.split(':');
        return [parseInt(code, 16), bits];
      }));
      const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500,
                       0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff,
                       0xffff55, 0xffffff];
      sample.forEach(([x, y], i) => {
        const row = Math.floor(y / (16 * scale));
        const column = Math.floor(x / (8 * scale));
        if (row === 24 && column === 79) return;  // the cursor
        const character = rows[row][column];
        const bits = character === ' ' ? '0'.repeat(32) : glyphs.get(character.codePointAt(0));
        const line = parseInt(bits.substr(2 * Math.floor((y % (16 * scale)) / scale), 2), 16);
        const on = line & (0x80 >> Math.floor((x % (8 * scale)) / scale));
        const attribute = attributes[row][column];
        const expected = palette[on ? attribute & 15 : (attribute >> 4) & 7];
        assert.equal(values[i].toString(16), expected.toString(16),
                     `pixel (${x}, ${y}) of cell ${row}, ${column} ("${character}")`);
      });
    } finally {
      await page.close();
    }
  });
});

describe('a page of a series', {timeout: 60000}, () => {
  // Three files, the last a text of two parts: four documents.
  const long = join(work, 'long.txt');
  writeFileSync(long, Array.from({length: 2000}, (_, i) => `line ${i + 1} ${'.'.repeat(40)}\n`).join(''));
  run(['pack', long, '--split', '-o', join(work, 'long.EXE')]);
  const seriesPage = join(work, 'series.html');
  run(['html', welcome, marksExe, long, '-o', seriesPage]);
  const alone = [welcome, marksExe, join(work, 'long-1.EXE'), join(work, 'long-2.EXE')];
  const cells = (i, keys = '') =>
    run(['view', alone[i], '--keys', keys, '--dump=cells'], cliFolder).toString();
  const shownScreen = async (page) => describe_(await page.evaluate(() => window.selfview.screen()));

  test('lists its documents by title, name, size and lines, and shows the first', async () => {
    const page = await open(seriesPage);
    try {
      const bytes = (n) => new Intl.NumberFormat('en').format(n);
      run(['pack', welcome, '-o', join(work, 'welcome.EXE')]);
      const packed = [join(work, 'welcome.EXE'), ...alone.slice(1)];
      const size = (i) => bytes(readFileSync(packed[i]).length);
      const lines = (i) => bytes(run(['unpack', packed[i], '--utf8']).toString().split('\n').length - 1);
      const listed = await page.evaluate(() => [...document.querySelectorAll('#series-list li button')]
        .map((b) => [b.textContent, b.getAttribute('aria-current')]));
      assert.deepEqual(listed, [
        [`welcome.txt welcome.txt, ${size(0)} bytes, ${lines(0)} lines`, 'true'],
        [`Marks <& "quotes"> marks.EXE, ${size(1)} bytes, ${lines(1)} lines`, 'false'],
        [`long.txt (1 of 2) long.txt, ${size(2)} bytes, ${lines(2)} lines`, 'false'],
        [`long.txt (2 of 2) long.txt, ${size(3)} bytes, ${lines(3)} lines`, 'false'],
      ]);
      assert.equal(await shownScreen(page), cells(0));
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test('shows the one chosen by keyboard or by click from its start, and its keys go to it', async () => {
    const page = await open(seriesPage);
    try {
      await pressKeys(page, 'PgDn');
      await page.focus('#series-list li:nth-child(2) button');
      await page.keyboard.press('Enter');
      await settledOn(page, 2);
      assert.equal(await shownScreen(page), cells(1));
      assert.equal(await screenAfter(page, 'PgDn F1'), cells(1, 'PgDn F1'));
      await page.click('#series-list li:nth-child(4) button');
      await settledOn(page, 4);
      assert.equal(await shownScreen(page), cells(3));
      assert.deepEqual(await page.evaluate(() => [location.hash, document.title,
        [...document.querySelectorAll('#series-list button')].map((b) => b.getAttribute('aria-current'))]),
      ['#4', 'long.txt (2 of 2)', ['false', 'false', 'false', 'true']]);
      // Back goes to the document shown before.
      await page.goBack();
      await settledOn(page, 2);
      assert.equal(await shownScreen(page), cells(1));
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test('opens the document that the address names, by place or by name', async () => {
    for (const [fragment, i, said] of [['#3', 2, 'Document 3 of 4: long.txt (1 of 2)'],
                                        ['#marks.EXE', 1, 'Document 2 of 4: Marks <& "quotes">'],
                                        ['#long.txt', 2, 'Document 3 of 4: long.txt (1 of 2)'],
                                        ['#9', 0, 'No document of this page is called "9": here is the first.'],
                                        ['#nothing', 0, 'No document of this page is called "nothing": here is the first.']]) {
      const page = await open(`${seriesPage}${fragment}`);
      try {
        assert.equal(await shownScreen(page), cells(i), fragment);
        assert.equal(await page.evaluate(() => document.getElementById('message').textContent), said);
        await page.evaluate(() => { location.hash = '#4'; });
        await settledOn(page, 4);
        assert.equal(await shownScreen(page), cells(3), `${fragment}, then #4`);
      } finally {
        await page.close();
      }
    }
  });
});

// A zip archive of the named files, each deflated (or stored when `stored`), as zip tools write
// one: local headers, the data, the central directory and its end record.
function zipOf(files, stored = new Set()) {
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const locals = [];
  const entries = [];
  let offset = 0;
  for (const [name, bytes] of Object.entries(files)) {
    const method = stored.has(name) ? 0 : 8;
    const data = method ? deflateRawSync(bytes) : bytes;
    const fileName = Buffer.from(name);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(method, 8);
    local.writeUInt32LE(crc32(bytes), 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(bytes.length, 22);
    local.writeUInt16LE(fileName.length, 26);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(20, 6);
    local.copy(entry, 8, 6, 30);  // flags, method, time, date, crc, sizes, name length
    entry.writeUInt32LE(offset, 42);
    locals.push(local, fileName, data);
    entries.push(entry, fileName);
    offset += local.length + fileName.length + data.length;
  }
  const directory = Buffer.concat(entries);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(Object.keys(files).length, 8);
  end.writeUInt16LE(Object.keys(files).length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

describe('the reader page', {timeout: 60000}, () => {
  const welcomeExe = join(work, 'welcome.EXE');
  run(['pack', welcome, '-o', welcomeExe]);
  const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                             Buffer.alloc(200, 7)]);
  const cells = (file, keys = '') =>
    run(['view', file, '--keys', keys, '--dump=cells'], cliFolder).toString();
  const state = (page) => page.evaluate(() => ({
    listed: [...document.querySelectorAll('#series-list .about')].map((about) => about.textContent.split(',')[0]),
    refused: [...document.querySelectorAll('#refused li')].map((item) => item.textContent),
    message: document.getElementById('message').textContent,
  }));
  const shownScreen = async (page) => describe_(await page.evaluate(() => window.selfview.screen()));
  const choose = async (page, i) => {
    await page.click(`#series-list li:nth-child(${i}) button`);
    await settledOn(page, i);
  };

  test('shows packaged documents and a text chosen together as a series in name order', async () => {
    const page = await open(reader);
    try {
      // A compressed text is read as the text inside, titled without its ".gz".
      const packedText = join(work, 'gzipped', 'marks.txt.gz');
      mkdirSync(join(work, 'gzipped'), {recursive: true});
      writeFileSync(packedText, gzipSync(readFileSync(marks)));
      await upload(page, '#file', [welcomeExe, marks, marksExe, packedText]);
      assert.deepEqual(await state(page), {
        listed: ['marks.EXE', 'marks.txt', 'marks.txt.gz', 'welcome.EXE'], refused: [],
        message: 'Document 1 of 4: Marks <& "quotes">',
      });
      assert.equal(await screenAfter(page, 'PgDn F1'), cells(marksExe, 'PgDn F1'));
      await choose(page, 2);
      assert.equal(await shownScreen(page), cells(marks));
      await choose(page, 3);
      assert.equal(await shownScreen(page), cells(marks));
      await choose(page, 4);
      assert.equal(await shownScreen(page), cells(welcomeExe));
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test('reads a gzip text and a UTF-16 one as the command line does: NFC and look-alikes', async () => {
    const gz = join(work, 'a.txt.gz');
    writeFileSync(gz, gzipSync(Buffer.from('hello, world\n')));
    // e and a combining accent, a heavy line, a right-pointing triangle: é ═ ► on the screen.
    const wide = join(work, 'b.txt');
    writeFileSync(wide, Buffer.concat([Buffer.from([0xff, 0xfe]),
                                       Buffer.from('e\u0301t\u00e9 \u2501\u25b6\n', 'utf16le')]));
    const page = await open(reader);
    try {
      await upload(page, '#file', [gz, wide]);
      assert.deepEqual(await state(page), {listed: ['a.txt.gz', 'b.txt'], refused: [],
                                           message: 'Document 1 of 2: a.txt'});
      assert.equal(await shownScreen(page), cells(gz));
      await choose(page, 2);
      assert.equal(await shownScreen(page), cells(wide));
    } finally {
      await page.close();
    }
  });

  test('reads every document and text of a folder, in name order', async () => {
    const folder = join(work, 'folder');
    mkdirSync(join(folder, 'inner'), {recursive: true});
    writeFileSync(join(folder, 'b.txt'), readFileSync(marks));
    writeFileSync(join(folder, 'a.EXE'), readFileSync(marksExe));
    writeFileSync(join(folder, 'inner', 'c.txt'), readFileSync(welcome));
    writeFileSync(join(folder, 'picture.png'), png);
    const page = await open(reader);
    try {
      await upload(page, '#folder', [folder]);
      assert.deepEqual(await state(page), {
        listed: ['folder/a.EXE', 'folder/b.txt', 'folder/inner/c.txt'],
        refused: ['folder/picture.png: not shown: not a packaged document or a text: a PNG image'],
        message: 'Document 1 of 3: Marks <& "quotes">; 1 file not shown, listed above.',
      });
      await choose(page, 3);
      assert.equal(await shownScreen(page), cells(join(folder, 'inner', 'c.txt')));
    } finally {
      await page.close();
    }
  });

  test('lists a file that the browser fails to read, with the browser\'s reason', async () => {
    const page = await open(reader);
    try {
      // As when the file is removed or its permissions change between the choice and the read.
      await page.evaluate(() => {
        Blob.prototype.arrayBuffer = () =>
          Promise.reject(new DOMException('The file could not be read.', 'NotReadableError'));
      });
      await (await page.$('#file')).uploadFile(marks);
      await settled(page);
      assert.deepEqual(await state(page), {
        listed: [], refused: ['marks.txt: not shown: The file could not be read.'],
        message: 'Nothing here can be shown: 1 file not shown, listed above.',
      });
    } finally {
      await page.close();
    }
  });

  test('reads the documents and texts of a zip archive and names what else it holds', async () => {
    const archive = join(work, 'archive.zip');
    writeFileSync(archive, zipOf({'docs/marks.EXE': readFileSync(marksExe), 'docs/marks.txt': readFileSync(marks),
                                  'docs/photo.png': png, 'docs/': Buffer.alloc(0)},
                                 new Set(['docs/marks.EXE'])));
    const page = await open(reader);
    try {
      await upload(page, '#file', [archive]);
      assert.deepEqual(await state(page), {
        listed: ['archive.zip/docs/marks.EXE', 'archive.zip/docs/marks.txt'],
        refused: ['archive.zip/docs/photo.png: not shown: not a packaged document or a text: a PNG image'],
        message: 'Document 1 of 2: Marks <& "quotes">; 1 file not shown, listed above.',
      });
      assert.equal(await shownScreen(page), cells(marksExe));
      await choose(page, 2);
      assert.equal(await shownScreen(page), cells(marks));
    } finally {
      await page.close();
    }
  });

  test('reads no more than 64 MiB of documents and texts at once', async () => {
    const many = join(work, 'many');
    mkdirSync(many, {recursive: true});
    const text = Buffer.from(`${'x'.repeat(79)}\n`.repeat((13 << 20) / 80));
    const names = ['1.txt', '2.txt', '3.txt', '4.txt', '5.txt'];
    for (const name of names) writeFileSync(join(many, name), text);
    const page = await open(reader);
    try {
      await upload(page, '#file', names.map((name) => join(many, name)), 30000);
      const {listed, refused} = await state(page);
      assert.equal(listed.length, 4 * listed.filter((name) => name === '1.txt').length);
      assert.deepEqual([...new Set(listed)], ['1.txt', '2.txt', '3.txt', '4.txt']);
      assert.deepEqual(refused, ['5.txt: not shown: the files chosen together come to more than ' +
                                 '64 MiB, the most this page reads at once']);
    } finally {
      await page.close();
    }
  });

  test('says in plain words why each other file shows nothing, and stays usable', async () => {
    const odd = join(work, 'odd');
    mkdirSync(odd, {recursive: true});
    const files = {
      'empty.txt': Buffer.alloc(0),
      'photo.png': Buffer.concat([png, Buffer.alloc(3 << 20, 1)]),
      'huge.txt': Buffer.alloc(20 << 20, 0x61),
      'latin1.txt': Buffer.from('caf\xe9\n', 'latin1'),
      'binary.dat': Buffer.from([1, 2, 0, 3]),
      'program.exe': readFileSync(marksExe).subarray(0, 64),
      'damaged.EXE': readFileSync(marksExe).subarray(0, -1),
      'two.gz': Buffer.concat([gzipSync('one\n'), gzipSync('two\n')]),
      'bomb.gz': gzipSync(Buffer.alloc(17 << 20, 0x61)),
    };
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(odd, name), bytes);
    const page = await open(reader);
    try {
      await upload(page, '#file', Object.keys(files).map((name) => join(odd, name)), 20000);
      const {refused, message, listed} = await state(page);
      assert.deepEqual(refused, [
        'binary.dat: not shown: not a packaged document or a text: a binary file (it holds NUL bytes)',
        'bomb.gz: not shown: a gzip-compressed file that unpacks to more than 16 MiB, the most ' +
          'this page reads of a document or a text',
        'damaged.EXE: not shown: a damaged packaged document (selfview check names what is wrong)',
        'empty.txt: not shown: an empty file',
        'huge.txt: not shown: larger than 16 MiB, the most this page reads of a document or a text',
        'latin1.txt: not shown: a text that cannot be shown: line 1, column 4: invalid UTF-8: the ' +
          'UTF-8 character that starts with byte 0xE9 is cut short',
        'photo.png: not shown: not a packaged document or a text: a PNG image',
        'program.exe: not shown: not a packaged document or a text: an MS-DOS or Windows program',
        'two.gz: not shown: a gzip-compressed file of several parts, which this page cannot unpack ' +
          '(selfview view can)',
      ]);
      assert.deepEqual([listed, message], [[], 'Nothing here can be shown: 9 files not shown, listed above.']);
      await upload(page, '#file', [marksExe]);
      assert.equal(await screenAfter(page, 'PgDn'), cells(marksExe, 'PgDn'));
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test('shows a document that came with a file name in its T prompt with it empty, and says so',
       async () => {
    // ".bashrc" in the content of file_name_field, which every document starts with empty.
    const kFileNameContent = 0x09F8;  // its image offset; the image follows the MZ header
    const bytes = readFileSync(marksExe);
    const kParagraph = 16;
    bytes.write('.bashrc', bytes.readUInt16LE(8) * kParagraph + kFileNameContent, 'latin1');
    const prefilled = join(work, 'prefilled.EXE');
    writeFileSync(prefilled, bytes);
    const page = await open(reader);
    try {
      await upload(page, '#file', [prefilled]);
      assert.equal(await page.evaluate(() => document.getElementById('message').textContent),
                   'This document came with text already typed into its prompts (at T, a file ' +
                   'name that Enter would write the text to); it is shown with them empty.');
      assert.equal(await screenAfter(page, 'T'),
                   run(['view', prefilled, '--keys', 'T', '--dump=cells']).toString());
    } finally {
      await page.close();
    }
  });
});

// A document of three screens' worth of lines and more, with markup, box drawing and lines
// wider than the screen, and the text each of its lines shows.
const threePages = join(work, 'three-pages.txt');
const threePagesLines = Array.from({length: 75}, (_, i) =>
  i % 10 === 0 ? `\u2554\u2550\u2550\u2557 box ${i} \u2551 ${'x'.repeat(90)} end` : `line ${i + 1}`);
writeFileSync(threePages, threePagesLines.map((line, i) =>
  `${i === 0 ? '~1E' : ''}${line.replace('box', '~4Fbox~1E')}${i === 5 ? ' tilde ~~ ~#1' : ''}\r\n`).join(''));
const threePagesShown = threePagesLines.map((line, i) => line + (i === 5 ? ' tilde ~ ' : ''));
pages.threePages = join(work, 'three-pages.html');
run(['html', threePages, '-o', pages.threePages]);

describe('the page for every reader', {timeout: 120000}, () => {
  test('axe-core finds no critical or serious fault on a document page, a series page and the reader page', async () => {
    const axe = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    const series = join(work, 'two-documents.html');
    run(['html', welcome, marksExe, '-o', series]);
    for (const file of [pages.welcome, series, reader]) {
      const page = await open(file);
      try {
        // The page's own policy lets no script in; axe is put in through the DevTools protocol.
        await page.evaluate(axe);
        const violations = await page.evaluate(async () => (await window.axe.run()).violations
          .filter((v) => v.impact === 'critical' || v.impact === 'serious')
          .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
        assert.deepEqual(violations, [], file);
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    }
  });

  test('Tab and Shift+Tab leave the screen and come back; the viewer sees neither', async () => {
    const page = await open(pages.welcome);
    try {
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
      const ring = () => page.evaluate(() => getComputedStyle(document.getElementById('screen')).outlineStyle);
      assert.equal(await focused(), 'screen');
      assert.equal(await ring(), 'solid');
      await pressKeys(page, 'Tab');
      assert.notEqual(await focused(), 'screen');
      await pressKeys(page, 'Shift+Tab');
      assert.equal(await focused(), 'screen');
      await pressKeys(page, 'Shift+Tab');
      assert.equal(await focused(), 'BODY');
      await pressKeys(page, 'Tab');
      assert.equal(await focused(), 'screen');
      // The focus ring shows after a click too.
      await pressKeys(page, 'Tab');
      assert.equal(await ring(), 'none');
      await page.click('#screen');
      assert.equal(await ring(), 'solid');
      assert.equal(await screenAfter(page, 'PgDn'),
                   run(['view', welcome, '--keys', 'PgDn', '--dump=cells']).toString());
    } finally {
      await page.close();
    }
  });

  test('the live region says what a key changed', async () => {
    const page = await open(pages.welcome);
    try {
      const live = () => page.evaluate(() => document.getElementById('live').textContent);
      const cases = [
        ['PgDn', 'Row 0023 Col 001'],
        ['F', 'Enter string:'],
        ['x y z z y', 'Enter string:'],
        ['Enter', 'No other line holds it; the view stays at Row 0023 Col 001.'],
        ['C', 'No other line holds it; the view stays at Row 0023 Col 001.\u00a0'],
        ['Right', 'Row 0023 Col 021'],
        ['N 4 0', 'Enter line number:'],
        ['Enter', 'Row 0040 Col 021'],
        ['T', 'If you want to write to a file enter the file name. ' +
              'If you want to print the file enter LPT1 or LPT2 ENTER:'],
        ['Esc', 'Row 0040 Col 021'],
      ];
      for (const [keys, said] of cases) {
        await pressKeys(page, keys);
        await settled(page);
        assert.equal(await live(), said, keys);
      }
    } finally {
      await page.close();
    }
  });

  test('the screen fits every window, at a whole scale where it can', async () => {
    // [window, the canvas's CSS size]: 2x where it fits, 1x in a small window and at 200 % zoom
    // (half the CSS pixels, twice the device pixels), and on a phone (iPhone 13, Pixel 5) as
    // large as the window holds it, upright or turned.
    const phone = {isMobile: true, hasTouch: true};
    const cases = [
      [{width: 1280, height: 900}, [1280, 800]],
      [{width: 1920, height: 1080}, [1280, 800]],
      [{width: 800, height: 600}, [640, 400]],
      [{width: 640, height: 450, deviceScaleFactor: 2}, [640, 400]],
      [{width: 390, height: 844, deviceScaleFactor: 3, ...phone}, 'width'],
      [{width: 844, height: 390, deviceScaleFactor: 3, ...phone}, 'height'],
      [{width: 393, height: 851, deviceScaleFactor: 2.75, ...phone}, 'width'],
      [{width: 851, height: 393, deviceScaleFactor: 2.75, ...phone}, 'height'],
    ];
    for (const [viewport, size] of cases) {
      const page = await open(pages.welcome, {viewport: {deviceScaleFactor: 1, ...viewport}});
      try {
        const shown = await page.evaluate(() => {
          const box = document.getElementById('pixels').getBoundingClientRect();
          const root = document.documentElement;
          return {width: box.width, height: box.height, left: box.left, right: box.right,
                  bottom: document.getElementById('leave').getBoundingClientRect().bottom,
                  scrollWidth: root.scrollWidth, clientWidth: root.clientWidth,
                  innerHeight: window.innerHeight, narrow: !document.getElementById('narrow').hidden};
        });
        const what = JSON.stringify(viewport);
        // Nothing is cut off: the screen and the line below it lie inside the window.
        assert.ok(shown.left >= 0 && shown.right <= shown.clientWidth, what);
        assert.ok(shown.scrollWidth <= shown.clientWidth && shown.bottom <= shown.innerHeight, what);
        assert.ok(Math.abs(shown.width / shown.height - 640 / 400) < 0.01, what);
        if (Array.isArray(size)) {
          assert.deepEqual([shown.width, shown.height], size, what);
        } else if (size === 'width') {
          assert.equal(shown.width, viewport.width, what);
        } else {
          assert.ok(shown.innerHeight - shown.bottom < 1, what);
        }
        assert.equal(shown.narrow, shown.width < 640, what);
      } finally {
        await page.close();
      }
    }
  });

  test('print shows every line of the document as text, not the screen', async () => {
    const page = await open(pages.threePages);
    try {
      await page.emulateMediaType('print');
      const printed = await page.evaluate(() => {
        const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
        return {text: document.body.innerText.trimEnd(), screen: shown('screen'),
                keys: shown('keys'), font: getComputedStyle(document.getElementById('document-text')).fontFamily};
      });
      // All that prints is the text, every line of it.
      assert.equal(printed.text, threePagesShown.join('\n'));
      assert.deepEqual([printed.screen, printed.keys], [false, false]);
      assert.match(printed.font, /^"DejaVu Sans Mono"/);
    } finally {
      await page.close();
    }
  });

  test('the reader page prints the text of a document it read', async () => {
    const exe = join(work, 'three-pages.EXE');
    run(['pack', threePages, '-o', exe]);
    const page = await open(reader);
    try {
      await upload(page, '#file', [exe]);
      await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
      await page.emulateMediaType('print');
      assert.equal(await page.evaluate(() => document.body.innerText.trimEnd()), threePagesShown.join('\n'));
    } finally {
      await page.close();
    }
  });

  test('a file dropped on a document page replaces it only when confirmed, and Back returns', async () => {
    const page = await open(pages.welcome);
    try {
      const bytes = [...readFileSync(marksExe)];
      const drop = (answer) => {
        page.once('dialog', (dialog) => (answer ? dialog.accept() : dialog.dismiss()));
        return page.evaluate((data) => {
          const dropped = new DataTransfer();
          dropped.items.add(new File([new Uint8Array(data)], 'marks.EXE'));
          window.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, cancelable: true}));
        }, bytes);
      };
      const shown = async () => {
        await settled(page);
        return [await page.title(), describe_(await page.evaluate(() => window.selfview.screen()))];
      };
      const welcomeShown = ['welcome.txt', run(['view', welcome, '--dump=cells']).toString()];
      await drop(false);
      assert.deepEqual(await shown(), welcomeShown);
      await drop(true);
      assert.deepEqual(await shown(), ['Marks <& "quotes">', run(['view', marksExe, '--dump=cells']).toString()]);
      await page.goBack();
      assert.deepEqual(await shown(), welcomeShown);
    } finally {
      await page.close();
    }
  });

  test('with less motion asked for, blinking text and the cursor stay lit', async () => {
    const frames = async (page) => {
      const seen = new Set();
      for (let i = 0; i < 8; ++i) {
        seen.add(await page.evaluate(() => document.getElementById('pixels').toDataURL()));
        await new Promise((r) => setTimeout(r, 70));
      }
      return seen.size;
    };
    for (const [motion, pictures] of [['no-preference', true], ['reduce', false]]) {
      const page = await open(pages.marks, {
        prepare: (p) => p.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: motion}]),
      });
      try {
        assert.equal(await frames(page) > 1, pictures, motion);
      } finally {
        await page.close();
      }
    }
  });

  test('without script the page holds the text, markup applied', async () => {
    const page = await open(pages.threePages, {prepare: (p) => p.setJavaScriptEnabled(false)});
    try {
      const shown = await page.evaluate(() => [document.title, document.querySelector('h1').innerText,
                                               document.getElementById('document-text').innerText]);
      assert.deepEqual(shown, ['three-pages.txt', 'three-pages.txt',
                               threePagesShown.map((line) => `${line}\n`).join('')]);
    } finally {
      await page.close();
    }
  });

  test('a word composed on a touch keyboard reaches the prompt once', async () => {
    const page = await open(pages.welcome, {viewport: {width: 900, height: 800, hasTouch: true}});
    try {
      await pressKeys(page, 'F');
      await settled(page);
      await page.tap('#type');
      const cdp = await page.createCDPSession();
      for (const text of ['G', 'GN', 'GNU']) {
        await cdp.send('Input.imeSetComposition', {text, selectionStart: text.length, selectionEnd: text.length});
      }
      await cdp.send('Input.insertText', {text: 'GNU'});
      await page.focus('#screen');
      assert.equal(await screenAfter(page, ''),
                   run(['view', welcome, '--keys', 'F G N U', '--dump=cells']).toString());
    } finally {
      await page.close();
    }
  });
});

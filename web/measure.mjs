// The numbers of web/measure.sh: node measure.mjs READER.HTML DOCUMENT.HTML SERIES.HTML
import {statSync} from 'node:fs';
import {resolve} from 'node:path';

import {launch, pressKeys, settled} from './browser.mjs';

const [reader, document, series] = process.argv.slice(2).map((p) => resolve(p));
const kOpenings = 20;
const kKeys = 'Down Down PgDn PgDn Up PgUp F1 F2 End Home Right Left';
const kRounds = 20;
const kFrameMs = 1000 / 60;  // one display frame at the common 60 Hz
const kGoldenRatio = 0.6180339887;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const ms = (value) => `${value.toFixed(1)} ms`;

const chromium = await launch();
try {
  console.log(`page without a document: ${statSync(reader).size} bytes`);
  console.log(`page of the benchmark document: ${statSync(document).size} bytes`);
  console.log(`page of a series of ten of it: ${statSync(series).size} bytes`);

  for (const [what, file] of [['the page', document], ['the page of the series of ten', series]]) {
    const firstFrames = [];
    for (let i = 0; i < kOpenings; ++i) {
      const page = await chromium.browser.newPage();
      await page.setViewport({width: 1400, height: 1000, deviceScaleFactor: 1});
      await page.goto(`file://${file}`);
      await settled(page);
      firstFrames.push(await page.evaluate(() => window.selfview.firstFrameMs()));
      await page.close();
    }
    console.log(`opening ${what} to its first frame, ${kOpenings} openings: median ` +
                `${ms(median(firstFrames))}, slowest ${ms(Math.max(...firstFrames))}`);
  }

  const page = await chromium.browser.newPage();
  await page.setViewport({width: 1400, height: 1000, deviceScaleFactor: 1});
  await page.goto(`file://${document}`);
  await settled(page);
  // A reader's keys come at any moment of a display frame, not just after one was painted, as
  // the settled page would press them: each key waits first for a share of a frame, spread
  // evenly over it (steps of the golden ratio), so the figure is what a reader meets.
  let pressed = 0;
  for (let round = 0; round < kRounds; ++round) {
    for (const key of kKeys.split(' ')) {
      const share = (++pressed * kGoldenRatio) % 1;
      await new Promise((resolve) => setTimeout(resolve, share * kFrameMs));
      await pressKeys(page, key);
      await settled(page);
    }
  }
  const {painted, run} = await page.evaluate(() => window.selfview.latencies());
  const report = (what, values) => console.log(
      `${what}, ${values.length} keys (${kKeys}): median ${ms(median(values))}, ` +
      `95th percentile ${ms(percentile(values, 0.95))}, slowest ${ms(Math.max(...values))}`);
  report('a key to its painted frame', painted);
  report("a key to the core's screen for it (its run, before painting)", run);
  await page.close();
} finally {
  await chromium.close();
}

// Starts the system's Chromium (Debian's, never a downloaded one) for the page's tests and
// measurements, with a profile of its own that is removed again, and presses keys in a page
// by the names that `selfview view --keys` takes.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import puppeteer from 'puppeteer-core';

export const kChromium = process.env.SELFVIEW_CHROMIUM || '/usr/bin/chromium';

// Launches Chromium headless; close() ends it and removes its profile.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'selfview-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: kChromium, headless: true, args});
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// The names of `--keys` and the key names of puppeteer's keyboard, where they differ.
const kPuppeteerKeys = {
  Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', PgUp: 'PageUp',
  PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete', Esc: 'Escape', Space: 'Space',
};
const kModifiers = {Shift: 'Shift', Ctrl: 'Control', Alt: 'Alt'};

// Presses the keys of a --keys script on the page's keyboard, each as a real key event.
export async function pressKeys(page, script) {
  for (const name of script.split(' ').filter((n) => n)) {
    const plus = name.length > 1 ? name.indexOf('+') : -1;
    const modifier = plus > 0 ? kModifiers[name.slice(0, plus)] : null;
    const key = modifier ? name.slice(plus + 1) : name;
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.press(kPuppeteerKeys[key] || key);
    if (modifier) await page.keyboard.up(modifier);
  }
}

// Waits, at most `ms`, for the page's viewer to settle: waiting for a key with none queued and
// its screen painted, ended, or refused. Throws when it does not, so no test can hang.
export async function settled(page, ms = 5000) {
  await page.waitForFunction(() => window.selfview, {timeout: ms});
  const timeout = new Promise((_, reject) =>
    setTimeout(() => reject(new Error(`the page did not settle within ${ms} ms`)), ms));
  await Promise.race([page.evaluate(() => window.selfview.settled()), timeout]);
}

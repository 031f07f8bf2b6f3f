// browser.mjs - Debian's chromium, headless (the new headless mode),
// through puppeteer-core, with a profile folder of its own that is removed
// again; for the page's tests and benchmark. QUADROLL_CHROMIUM names
// another binary. Pin the node process (taskset) to pin chromium with it.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function startBrowser(puppeteer, { width = 1280, height = 900, args = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'quadroll-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.QUADROLL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      // The container has no user namespaces for chromium's sandbox.
      '--no-sandbox',
      `--user-data-dir=${profile}`,
      '--no-first-run',
      '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding',
      `--window-size=${width},${height}`,
      ...args,
    ],
    defaultViewport: { width, height },
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

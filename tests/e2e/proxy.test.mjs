// Behind a proxy that sends the server a Host of its own (nginx without
// `proxy_set_header Host`), every start of the page names another origin than the server's
// Host and is refused: the page says why in both languages and stays, instead of reloading
// itself over and over. The same proxy passing the browser's Host on serves the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { privateCopy, startServer, demoServerPath, launchBrowser, named, screenshot } from './support.mjs';

// A forwarding proxy on a port of its own; `passHost` false sends the upstream's address as
// the Host. Counts the page loads it forwards.
async function startProxy(upstreamUrl, passHost) {
  const upstream = new URL(upstreamUrl);
  const proxy = { loads: 0 };
  const server = http.createServer((req, res) => {
    if (req.method === 'GET' && (req.url === '/' || req.url === '/index.html')) proxy.loads++;
    const headers = { ...req.headers, host: passHost ? req.headers.host : upstream.host };
    const up = http.request(
      { host: upstream.hostname, port: upstream.port, method: req.method, path: req.url, headers },
      (reply) => {
        res.writeHead(reply.statusCode, reply.headers);
        reply.pipe(res);
      });
    up.on('error', () => res.destroy());
    req.pipe(up);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // "localhost" is not the address the server listens on: the browser's Origin names the proxy.
  proxy.url = `http://localhost:${server.address().port}/`;
  proxy.close = () => new Promise((done) => {
    server.closeAllConnections();
    server.close(done);
  });
  return proxy;
}

// The page in a browser of the given locale, through the proxy: the box that tells why, and
// the statuses of its starts.
async function openRefused(browser, url) {
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  const starts = [];
  page.on('response', (r) => {
    if (r.url().endsWith('/api/start')) starts.push(r.status());
  });
  await page.goto(url);
  const box = page.locator('.tv-dialog', { hasText: "must pass on the browser's Host header" });
  await box.filter({ hasText: 'ترويسة Host' }).waitFor();
  return { page, box, starts };
}

test('a page refused at its start says why and does not reload itself', async () => {
  const folder = privateCopy();
  const server = await startServer(demoServerPath(), ['--app', folder]);
  const dropping = await startProxy(server.url, false);
  const passing = await startProxy(server.url, true);
  const browsers = [];
  try {
    const english = await launchBrowser();
    browsers.push(english);
    const { page, box, starts } = await openRefused(english, dropping.url);
    assert.equal(await box.getAttribute('dir'), 'ltr');
    await screenshot(page, 'proxy-refused-start.png');
    // The page used to reload itself some seven times a second; watch it for a while.
    await page.waitForTimeout(1500);
    assert.ok(dropping.loads <= 2, `the page loaded ${dropping.loads} times`);
    assert.deepEqual([...new Set(starts)], [403]);
    await box.getByRole('button', { name: 'OK' }).click();
    await page.waitForTimeout(500);
    assert.ok(dropping.loads <= 2, `the page loaded ${dropping.loads} times after OK`);

    // An Arabic browser reads its own language first, right to left.
    const arabic = await launchBrowser({ locale: 'ar-SA' });
    browsers.push(arabic);
    const shown = await openRefused(arabic, dropping.url);
    assert.equal(await shown.box.getAttribute('dir'), 'rtl');
    assert.match(await shown.box.locator('.tv-dialog-text').innerText(), /^تعذر بدء هذه الصفحة/);
    await screenshot(shown.page, 'proxy-refused-start-arabic.png');

    // The proxy that passes the browser's Host on serves the page.
    await page.goto(passing.url);
    await named(page, 'edName').waitFor();
  } finally {
    for (const b of browsers) await b.close();
    await dropping.close();
    await passing.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

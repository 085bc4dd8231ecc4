// Core services end to end: the server started from the staged program folder keeps the
// language per client machine, and a form prints a report into the PDF viewer in English and
// in Arabic (headless Chromium shows no PDFs: the file is fetched from the viewer's address
// and read back with pdftotext).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { appDir, privateCopy, startTorvane, launchBrowser, screenshot, named, viewerPdf } from './support.mjs';

const coreServerPath = () =>
  process.env.TORVANE_CORE_SERVER || path.resolve(appDir(), '..', 'e2e', 'core_demo_server');

function writeTemplate(file, title) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, `<?xml version="1.0" encoding="UTF-8"?>
<Report name="CoreSample">
  <Page paperWidth="210" paperHeight="297" leftMargin="15" topMargin="15" rightMargin="15" bottomMargin="15">
    <ReportTitle name="Title" height="120">
      <Memo name="mTitle" left="0" top="0" width="680" height="32" fontSize="18" bold="true">${title}</Memo>
      <Memo name="mFirm" left="0" top="40" width="680" height="24">[FirmNamee]</Memo>
    </ReportTitle>
  </Page>
</Report>
`);
}

async function withServer(start, fn) {
  const server = await start;
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url);
    await fn(page, server);
  } finally {
    await browser.close();
    await server.stop();
  }
}

const pageDirection = (page) => page.evaluate(() => document.documentElement.dir);

// Prints through the form and returns the text of the PDF shown in the new viewer.
async function printAndRead(page, server, shot) {
  await named(page, 'btnPrint').click();
  const { src, text } = await viewerPdf(page, server.url);
  assert.match(src, /\/R-\d{6}\.\d{3}(-\d+)?\.pdf$/);
  await screenshot(page, shot);
  await named(page, 'btnClose').click();
  return text;
}

test('the staged server keeps the language of each client machine', async () => {
  const folder = privateCopy();
  try {
    let port = 0;
    await withServer(startTorvane(folder, true), async (page, server) => {
      port = server.port;
      await page.waitForFunction(() => document.documentElement.dir === 'rtl');
      await screenshot(page, 'core-arabic-start.png');
    });
    // The port is written back as it was read.
    assert.match(fs.readFileSync(path.join(folder, 'TorvaneWeb.ini'), 'utf8'), new RegExp(`HTTP=${port}\\n`));

    await withServer(startTorvane(folder, false), async (page) => {
      await page.waitForFunction(() => document.documentElement.dir === 'ltr');
    });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a form prints into the PDF viewer in English and, after switching, in Arabic', async () => {
  const folder = privateCopy();
  try {
    const reports = path.join(folder, 'files', 'Reports');
    writeTemplate(path.join(reports, 'CoreSample_e.xml'), 'Sample report');
    writeTemplate(path.join(reports, 'CoreSample.xml'), 'تقرير تجريبي');
    await withServer(startTorvane(folder, undefined, { executable: coreServerPath(), args: ['--app', folder] }), async (page, server) => {
      await named(page, 'btnPrint').waitFor();
      assert.equal(await pageDirection(page), 'ltr');
      await screenshot(page, 'core-english-form.png');
      // The calendar: a fresh dialog; a picked day comes back through its callback.
      await named(page, 'btnCalendar').click();
      await named(page, 'W11').waitFor();
      await screenshot(page, 'core-english-calendar.png');
      await named(page, 'W37').click();
      await named(page, 'btnOk').click();
      await named(page, 'lblDate').filter({ hasText: /^\d{2}-\d{2}-\d{4}$/ }).waitFor();

      const english = await printAndRead(page, server, 'core-english-viewer.png');
      assert.match(english, /Sample report/);
      assert.match(english, /Joe's Grill/);

      // The choice is remembered for this machine and the session restarts in Arabic.
      await named(page, 'btnLanguage').click();
      await page.waitForFunction(() => document.documentElement.dir === 'rtl');
      await named(page, 'btnPrint').waitFor();
      await screenshot(page, 'core-arabic-form.png');
      await named(page, 'btnCalendar').click();
      await named(page, 'W11').waitFor();
      await screenshot(page, 'core-arabic-calendar.png');
      await named(page, 'btnCancel').click();
      const arabic = await printAndRead(page, server, 'core-arabic-viewer.png');
      // pdftotext marks the direction and may split Arabic words where glyphs join.
      assert.match(arabic.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, ''), /تقريرتجريبي/);
      assert.match(fs.readFileSync(path.join(folder, 'TorvaneWeb.ini'), 'utf8'), /RTL_127\.0\.0\.1_0_0_0=1/);
    });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

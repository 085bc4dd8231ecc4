// The connection wizard in the browser: a configured data source that cannot be opened asks
// for a new connection; the wizard leads from the engine to the server page with its
// defaults, refuses an empty server name in the session's language, and closes on Cancel.
import { test } from 'node:test';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, named, privateCopy, screenshot, startTorvane } from './support.mjs';

const input = (scope, name) => scope.locator(`[data-name="${name}"] input, input[data-name="${name}"]`).first();

async function withBrokenDataSource(arabic, body) {
  const folder = privateCopy();
  fs.writeFileSync(path.join(folder, 'files', 'Database.ini'),
    `[Data Sources]\nBroken=0\n[Broken]\nEngine=1\nDataPath=${path.join(folder, 'missing')}/\n`);
  const server = await startTorvane(folder, arabic, { ini: '[Connection]\nDataSource=Broken\n' });
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url);
    await body(page);
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

for (const [arabic, emptyServer] of [[false, 'Please Select SQL Server.'],
                                     [true, 'من فضلك قم بتحديد خادم قاعدة البيانات.']]) {
  test(`the wizard opens after a failed connection and checks the server page (${arabic ? 'Arabic' : 'English'})`, async () => {
    await withBrokenDataSource(arabic, async (page) => {
      // The question whether to make a new connection (Yes), under the error box (OK).
      await page.locator('.tv-dialog button[data-result="6"]').dispatchEvent('click');
      await page.locator('.tv-dialog button').first().click();
      const wizard = named(page, 'SelectNewConnection');
      await wizard.waitFor({ state: 'visible' });
      await named(wizard, 'btnNext').click();
      const server = input(wizard, 'CbSqlServersList');
      await server.waitFor({ state: 'visible' });
      if ((await server.inputValue()) !== 'localhost') throw new Error('no default server');
      await screenshot(page, `wizard-server-${arabic ? 'ar' : 'en'}.png`);
      await server.fill('');
      await named(wizard, 'btnNext').click();
      await page.locator('.tv-dialog', { hasText: emptyServer }).waitFor();
      await page.locator('.tv-dialog button').first().click();
      await named(wizard, 'btnCancel').click();
      await wizard.waitFor({ state: 'hidden' });
    });
  });
}

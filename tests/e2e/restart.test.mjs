// The server restarts under a live page: while it is down the page says "Connection Error /
// Retrying..." in the session's language; once it is back and no longer knows the session,
// the page says the session has ended and reloads only after OK.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { withRoom, screenshot, named, login, startServer } from './support.mjs';

const TEXTS = {
  english: ['Connection Error', 'Retrying...', 'The session has ended; what was typed and not saved is lost. Please log in again.'],
  arabic: ['خطأ في الاتصال', 'جارٍ إعادة المحاولة...', 'انتهت الجلسة؛ ما كتب ولم يحفظ قد ضاع. يرجى تسجيل الدخول مرة أخرى.'],
};

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  const [error, retry, ended] = TEXTS[lang];
  test(`a server restart under a live page is told, then the page logs in again (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      await login(page, server.url);
      await named(page, 'btnRefresh').waitFor();
      await server.stop();

      await named(page, 'btnRefresh').click();
      const conn = page.locator('#connection');
      await conn.waitFor({ state: 'visible' });
      assert.equal(await conn.locator('[data-t="error"]').textContent(), error);
      assert.equal(await conn.locator('[data-t="retry"]').textContent(), retry);
      assert.equal(await conn.evaluate((el) => getComputedStyle(el).direction), arabic ? 'rtl' : 'ltr');
      await screenshot(page, `restart-retrying-${lang}.png`);

      const again = await startServer(path.join(folder, 'TorvaneWeb'), [], { cwd: folder });
      try {
        const notice = page.locator('.tv-dialog-mask .tv-dialog-text');
        await notice.waitFor({ timeout: 15000 });
        assert.equal(await notice.textContent(), ended);
        assert.ok(await conn.isHidden());
        await page.waitForTimeout(800);  // the page waits for the user
        assert.equal(await notice.textContent(), ended);
        assert.ok(await named(page, 'btnRefresh').isVisible(), 'what the page showed stays until OK');
        await screenshot(page, `restart-ended-${lang}.png`);
        await page.locator('.tv-dialog-mask .tv-dialog-buttons button').click();
        await named(page, 'btnLogin').waitFor();
      } finally {
        await again.stop();
      }
    });
  });
}

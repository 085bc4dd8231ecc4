// Typing while a reply is on its way: every event's reply is held back 200 ms, as on a slow
// line. What the user types right after a click is kept when the click's reply comes, and is
// what gets saved.
import { test } from 'node:test';
import { withRoom, login, named, tile, waitForSql } from './support.mjs';

const input = (page, name) => page.locator(`[data-name="${name}"] input, input[data-name="${name}"]`).first();

async function slowReplies(page, ms) {
  await page.route('**/api/event', async (route) => {
    const response = await route.fetch();
    await new Promise((r) => setTimeout(r, ms));
    await route.fulfill({ response });
  });
}

test('a name typed at once after Add is kept and saved although the reply comes late', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await tile(page, 4).waitFor();
    await named(page, 'btnc_Setupdata').click();
    await page.locator('.tv-menu-item[data-name="mtablesTypes"]').click();
    const form = named(page, 'TablesTypes');
    await form.waitFor({ state: 'visible' });

    await slowReplies(page, 200);
    await form.locator('[data-name="btnAdd_DB"]').click();
    await input(page, 'xName_e').click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Garden booth', { delay: 30 });  // the reply to Add comes meanwhile
    await input(page, 'xName_a').click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('ركن الحديقة');
    await form.locator('[data-name="btnSave_DB"]').click();

    await waitForSql(folder, "SELECT Name_e || '|' || Name_a FROM UnitTypes WHERE Unit_type = 2", 'Garden booth|ركن الحديقة');
  });
});

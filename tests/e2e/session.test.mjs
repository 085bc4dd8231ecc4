// A page closed for good ends its session at once (the client's beacon); a reload still
// gives the page a new session that works.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { privateCopy, startServer, demoServerPath, launchBrowser, named } from './support.mjs';

// Whether the server still knows a session: an event with its handle and token is answered
// with a reload once it has ended (the cookie of the browser goes along).
async function sessionLives(page, handle, token) {
  return page.evaluate(async ([h, t]) => {
    const res = await fetch('/api/pending', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Torvane-Session': h, 'X-Torvane-Token': t },
      body: '{}',
    });
    const body = await res.json();
    return !body.reload;
  }, [handle, token]);
}

const identity = (page) =>
  page.evaluate(async () => {
    const { app } = await import('/client/runtime.js');
    return [app.session, app.token];
  });

test('closing a page ends its session; a reload starts a working one', async () => {
  const folder = privateCopy();
  const server = await startServer(demoServerPath(), ['--app', folder]);
  const browser = await launchBrowser();
  try {
    const first = browser.context.pages()[0] || (await browser.context.newPage());
    await first.goto(server.url);
    await named(first, 'edName').waitFor();
    const [handle, token] = await identity(first);
    assert.ok(handle && token);

    const second = await browser.context.newPage();
    await second.goto(server.url);
    await named(second, 'edName').waitFor();
    assert.equal(await sessionLives(second, handle, token), true);

    // A reload of the second page: a new session, and the page answers.
    const [before] = await identity(second);
    await second.reload();
    await named(second, 'edName').waitFor();
    const [after] = await identity(second);
    assert.notEqual(after, before);
    await named(second, 'edName').locator('xpath=self::input').fill('Layla');
    await named(second, 'btnGreet').click();
    await named(second, 'lblGreeting').filter({ hasText: 'Hello, Layla' }).waitFor();

    await first.close({ runBeforeUnload: true });
    let alive = true;
    for (let i = 0; i < 50 && alive; ++i) {
      await second.waitForTimeout(100);
      alive = await sessionLives(second, handle, token);
    }
    assert.equal(alive, false, 'the closed page\'s session ended');
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

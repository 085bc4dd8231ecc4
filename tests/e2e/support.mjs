// Shared by the browser tests: a private copy of the staged program folder, a server on a
// free port started from it, and headless Debian Chromium driven by playwright-core.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const artifacts = path.join(here, 'artifacts');

export function appDir() {
  const dir = process.env.TORVANE_APP_DIR || path.resolve(here, '../../build/app');
  if (!fs.existsSync(path.join(dir, 'client', 'main.js'))) throw new Error(`no staged program folder at ${dir}`);
  return dir;
}

// Copies the staged folder so that each test has its own settings and data.
export function privateCopy() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-e2e-'));
  fs.cpSync(appDir(), tmp, { recursive: true });
  return tmp;
}

// A free loopback port.
export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Starts an executable that prints "listening <port>" once it serves; resolves with the
// base URL, a promise of its exit code and a stop function.
export function startServer(executable, args, { cwd } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(executable, args, { cwd, stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('server did not start')), 20000);
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`server exited with ${code}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        child.removeAllListeners('exit');
        resolve({
          url: `http://127.0.0.1:${m[1]}/`,
          exited: new Promise((done) => child.on('exit', done)),
          stop: () => new Promise((done) => {
            if (child.exitCode !== null) return done();
            child.on('exit', done);
            child.kill('SIGTERM');
          }),
        });
      }
    });
  });
}

// The staged program started from its own folder, on a free port written into its program
// ini, with the language of this client machine when `arabic` is given.
export async function startTorvane(folder, arabic) {
  const port = await freePort();
  let ini = `[Port]\nHTTP=${port}\n`;
  if (arabic !== undefined) ini += `[Lang]\nRTL_127.0.0.1_0_0_0=${arabic ? 1 : 0}\n`;
  fs.writeFileSync(path.join(folder, 'TorvaneWeb.ini'), ini);
  return startServer(path.join(folder, 'TorvaneWeb'), [], { cwd: folder });
}

export function demoServerPath() {
  return process.env.TORVANE_DEMO_SERVER || path.resolve(appDir(), '..', 'e2e', 'web_demo_server');
}

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.TORVANE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1100, height: 720 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function screenshot(page, name) {
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, name), fullPage: false });
}

// The element of a control by its component name.
export const named = (page, name) => page.locator(`[data-name="${name}"]`).first();

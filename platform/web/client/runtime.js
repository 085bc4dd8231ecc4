// The client's state: the live controls and windows, values changed since the last
// request, and the one sender of requests (a busy mask while one is in flight, retries
// when the connection fails). See platform/web/PROTOCOL.md.
import { showBox } from './dialogs.js';

export const app = {
  session: '',
  token: '',
  rtl: false,
  seq: 0,
  seen: 0,               // seq of the latest event whose reply came back
  controls: new Map(),   // id -> ctl
  windows: [],           // ctl of forms, bottom to top
  changed: new Set(),    // ids of inputs changed since the last request
  busy: false,
  queue: [],             // events waiting for the one in flight
  runCommands: null,     // set by main.js
  showPrompt: null,      // set by main.js (blocking question)
};

const busyMask = () => document.getElementById('busy');
const connBox = () => document.getElementById('connection');

// The page's own texts, in the session's language.
const TEXTS = {
  error: ['Connection Error', 'خطأ في الاتصال'],
  retry: ['Retrying...', 'جارٍ إعادة المحاولة...'],
  ended: ['The session has ended; what was typed and not saved is lost. Please log in again.', 'انتهت الجلسة؛ ما كتب ولم يحفظ قد ضاع. يرجى تسجيل الدخول مرة أخرى.'],
};
const text = (key) => TEXTS[key][app.rtl ? 1 : 0];
// Before it has a session the page knows no language: both.
const START_REFUSED = {
  en: 'This page cannot start: the server refused it.',
  ar: 'تعذر بدء هذه الصفحة: رفضها الخادم.',
};

function showConnection(on) {
  const box = connBox();
  if (on && box.hidden) {
    box.dir = app.rtl ? 'rtl' : 'ltr';
    for (const el of box.querySelectorAll('[data-t]')) el.textContent = text(el.dataset.t);
  }
  box.hidden = !on;
}

export function wants(ctl, type) {
  return !!(ctl && ctl.props.events && ctl.props.events.includes(type));
}

export function effectivelyEnabled(ctl) {
  for (let c = ctl; c; c = c.parent) if (c.props.enabled === false) return false;
  return true;
}

export function markChanged(ctl) {
  app.changed.add(ctl.id);
  ctl.typed = true;
}

// Whether a reply's value for this control is shown. A value the user changed after the
// request went out is kept instead (it goes with the next request): a reply that comes late
// must not wipe what was typed meanwhile. A control the reply makes read-only or disabled
// takes the server's value.
export function takesServerValue(ctl) {
  if (ctl.typed && app.changed.has(ctl.id) && effectivelyEnabled(ctl) && !ctl.props.readOnly) return false;
  app.changed.delete(ctl.id);
  ctl.typed = false;
  return true;
}

// Runs fn once no request is in flight or waiting (at once when none is).
const idleWaiters = [];
export function whenIdle(fn) {
  if (!app.busy && !app.queue.length) fn();
  else idleWaiters.push(fn);
}

function runIdleWaiters() {
  for (const fn of idleWaiters.splice(0)) fn();
}

function collectValues() {
  const values = {};
  for (const id of app.changed) {
    const ctl = app.controls.get(id);
    if (ctl) ctl.typed = false;
    if (ctl && ctl.renderer.value) values[id] = ctl.renderer.value(ctl);
  }
  app.changed.clear();
  return values;
}

function formOf(ctl) {
  let c = ctl;
  while (c && c.kind !== 'form') c = c.parent;
  return c;
}

// Change events being gathered while the user types (control -> timer).
export const typing = new Map();

// Sends the gathered change events now, so that they reach the server before a later event.
function flushTyping(except) {
  for (const [ctl, timer] of [...typing]) {
    if (ctl === except) continue;
    clearTimeout(timer);
    typing.delete(ctl);
    if (app.controls.get(ctl.id) === ctl) sendEvent(ctl, 'change');
  }
}

// Sends an event of a control (or of a form, or of the session when ctl is null).
export function sendEvent(ctl, type, args = {}) {
  if (type !== 'timer') flushTyping(type === 'change' || type === 'edit' ? ctl : null);
  const form = ctl ? formOf(ctl) : null;
  // `after` tells the server which reply the user had seen when acting (PROTOCOL.md).
  const ev = { type, args, form: form ? form.id : 0, control: ctl && ctl !== form ? ctl.id : 0, after: app.seen };
  if (app.busy) {
    if (type !== 'timer') app.queue.push(ev);
    return;
  }
  dispatch(ev);
}

// The first key typed into a data-aware input of a record being browsed: the server puts the
// record into edit state at once, so the window's Save enables while the user types. The
// text itself goes with the next event, whole (a first "-" of an amount is no amount yet).
export function startEdit(ctl, args = {}) {
  ctl.props.startsEdit = false;  // once; the server's next update says it again if it must
  sendEvent(ctl, 'edit', args);
}

async function dispatch(ev) {
  ev.seq = ++app.seq;
  ev.values = ev.type === 'edit' ? {} : collectValues();  // an edit carries no values
  await request('/api/event', ev);
}

async function post(path, body) {
  const headers = { 'Content-Type': 'application/json' };
  if (app.session) {
    headers['X-Torvane-Session'] = app.session;
    headers['X-Torvane-Token'] = app.token;
  }
  return fetch(path, { method: 'POST', headers, body: JSON.stringify(body), credentials: 'same-origin' });
}

// Posts until the server answers: a lost connection shows "Connection Error" and retries
// (a repeated event is not run twice by the server). A server that keeps failing the
// request gets a few tries only, so that the page does not wait forever.
const SERVER_ERROR_TRIES = 3;
export async function postRetrying(path, body) {
  let wait = 500;
  let serverErrors = 0;
  for (;;) {
    try {
      const res = await post(path, body);
      if (res.status === 403 && path === '/api/start') {
        // A page refused at its start says why and stays: a reload would be refused again.
        const body = await res.json().catch(() => null);
        showConnection(false);
        return { refused: (body && body.refused) || START_REFUSED };
      }
      if (res.status === 403) return { reload: true, silent: true };
      if (res.status === 429 || res.status === 503) {
        // A new page the server refuses (too many pages open): the reply says why.
        const body = await res.json().catch(() => null);
        if (body && body.refused) {
          showConnection(false);
          return body;
        }
      }
      if (res.ok || res.status === 400) {
        showConnection(false);
        return await res.json();
      }
      if (res.status >= 500 && ++serverErrors >= SERVER_ERROR_TRIES) {
        showConnection(false);
        return { commands: [{ cmd: 'message', kind: 'error', title: 'Error', text: `Server error (${res.status})`, rtl: app.rtl }] };
      }
    } catch (e) {
      // network failure: retry below
    }
    showConnection(true);
    await new Promise((r) => setTimeout(r, wait));
    wait = Math.min(wait * 2, 5000);
  }
}

// The mask that blocks the page comes up only when a request takes a while: a click that
// starts right as a quick request leaves (the blur of an edit sends its change) must not
// land on it. Events meanwhile wait in the queue. A request still running after SPIN_MS
// shows a spinner on the mask (a touch screen has no busy cursor).
const MASK_MS = 250;
const SPIN_MS = 500;
let maskTimer = 0;
let spinTimer = 0;
function setBusy(on) {
  app.busy = on;
  const m = busyMask();
  clearTimeout(maskTimer);
  clearTimeout(spinTimer);
  m.hidden = true;
  m.classList.remove('tv-spin');
  if (!on) return;
  maskTimer = setTimeout(() => { m.hidden = false; }, MASK_MS);
  spinTimer = setTimeout(() => m.classList.add('tv-spin'), SPIN_MS);
}

const delay = (ms) => new Promise((r) => setTimeout(r, ms));
// An event that has not answered within this time may be waiting on a question.
const QUESTION_CHECK_MS = 150;

// Sends one request and plays its reply. While it runs, the server is asked whether its
// handler waits on a question; such a question is shown and answered, and the handler
// goes on. `first` sees the reply before its commands run.
export async function request(path, body, first) {
  setBusy(true);
  try {
    const final = postRetrying(path, body).then((reply) => ({ final: reply }));
    for (;;) {
      let r = await Promise.race([final, delay(QUESTION_CHECK_MS)]);
      if (!r && app.session) r = await Promise.race([final, postRetrying('/api/pending', {})]);
      if (!r) continue;
      if (r.final !== undefined) {
        const reply = r.final;
        if (reply && reply.reload) return sessionEnded(reply);
        if (body && body.seq) app.seen = Math.max(app.seen, body.seq);
        if (first && reply) first(reply);
        if (reply && reply.commands) app.runCommands(reply.commands);
        if (reply && reply.refused) dropQueuedActions(reply.refusedWindows);
        break;
      }
      if (r.reload) return sessionEnded(r);
      if (r.prompt) {
        if (r.commands) app.runCommands(r.commands);
        // The event may end without the answer (a question asked inside a save waits only so long).
        const answer = await app.showPrompt(r.prompt, final);
        await postRetrying('/api/answer', { prompt: r.prompt.prompt, answer, values: collectValues() });
      }
    }
  } finally {
    setBusy(false);
  }
  if (app.stopped) return;
  if (app.queue.length) dispatch(app.queue.shift());
  else runIdleWaiters();
}

// The server refused what was typed (a text that is no amount) or an action while such a
// text stands: what the user pressed together with it on that window (Save, F12) must not
// run on the value kept before it. Typing of other inputs still goes on, and so do other
// windows' events and the answers of dialogs, which the server takes as they come. A grid's
// cursor move (it carries a tick) goes on as well: the page already shows it, and the server,
// holding it, sends back the row it stays on.
function dropQueuedActions(windows = []) {
  app.queue = app.queue.filter((ev) => ev.type === 'change' || 'tick' in ev.args || !windows.includes(ev.form));
}

// The server no longer knows this page's session (it restarted, or the session timed out):
// what the page held is gone. The user is told so before the page reloads into a new
// session; a refused request (403) reloads at once.
let ending = null;
export function sessionEnded(reply = {}) {
  if (reply.silent || !app.session) return reloadPage();
  app.stopped = true;
  showConnection(false);
  ending ||= showBox({ title: document.title, text: text('ended'), icon: 'info', buttons: [1], rtl: app.rtl })
    .then(reloadPage);
  return ending;
}

export function reloadPage() {
  app.stopped = true;
  app.reloading = true;  // the page comes back: its session is not ended on the way out
  window.location.reload();
}

// The page is closed for good (not reloaded, not kept for the back button): the session ends
// at once instead of waiting for its time-out. A beacon sends no headers of its own, so the
// token travels in the body; the cookie goes along as with every request.
export function endSessionOnClose() {
  window.addEventListener('pagehide', (e) => {
    if (e.persisted || app.reloading || !app.session) return;
    navigator.sendBeacon('/api/end', JSON.stringify({ session: app.session, token: app.token }));
  });
}

// The client's state: the live controls and windows, values changed since the last
// request, and the one sender of requests (a busy mask while one is in flight, retries
// when the connection fails). See platform/web/PROTOCOL.md.
export const app = {
  session: '',
  token: '',
  rtl: false,
  seq: 0,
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

export function wants(ctl, type) {
  return !!(ctl && ctl.props.events && ctl.props.events.includes(type));
}

export function effectivelyEnabled(ctl) {
  for (let c = ctl; c; c = c.parent) if (c.props.enabled === false) return false;
  return true;
}

export function markChanged(ctl) {
  app.changed.add(ctl.id);
}

function collectValues() {
  const values = {};
  for (const id of app.changed) {
    const ctl = app.controls.get(id);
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

// Sends an event of a control (or of a form, or of the session when ctl is null).
export function sendEvent(ctl, type, args = {}) {
  const form = ctl ? formOf(ctl) : null;
  const ev = { type, args, form: form ? form.id : 0, control: ctl && ctl !== form ? ctl.id : 0 };
  if (app.busy) {
    if (type !== 'timer') app.queue.push(ev);
    return;
  }
  dispatch(ev);
}

async function dispatch(ev) {
  ev.seq = ++app.seq;
  ev.values = collectValues();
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

// Posts until the server answers: a lost connection shows "Connection Error" and retries.
export async function postRetrying(path, body) {
  let wait = 500;
  for (;;) {
    try {
      const res = await post(path, body);
      if (res.status === 403) return { reload: true };
      if (res.ok || res.status === 400) {
        connBox().hidden = true;
        return await res.json();
      }
    } catch (e) {
      // network failure: retry below
    }
    connBox().hidden = false;
    await new Promise((r) => setTimeout(r, wait));
    wait = Math.min(wait * 2, 5000);
  }
}

let maskTimer = 0;
function setBusy(on) {
  app.busy = on;
  const m = busyMask();
  m.hidden = !on;
  clearTimeout(maskTimer);
  m.classList.remove('waiting');
  if (on) maskTimer = setTimeout(() => m.classList.add('waiting'), 300);
}

// Sends one request and plays its reply; `first` sees the reply before its commands run.
export async function request(path, body, first) {
  setBusy(true);
  try {
    let reply = await postRetrying(path, body);
    if (first && reply && !reply.reload) first(reply);
    while (reply) {
      if (reply.reload) {
        reloadPage();
        return;
      }
      if (reply.commands) app.runCommands(reply.commands);
      if (!reply.prompt) break;
      // A handler waits on a question: answer it, and the reply is the rest of the event.
      const answer = await app.showPrompt(reply.prompt);
      reply = await postRetrying('/api/answer', { prompt: reply.prompt.prompt, answer, values: collectValues() });
    }
  } finally {
    setBusy(false);
  }
  if (app.queue.length && !app.stopped) dispatch(app.queue.shift());
}

export function reloadPage() {
  app.stopped = true;
  window.location.reload();
}

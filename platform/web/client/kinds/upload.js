// File upload: each Execute on the server opens this dialog once. The file goes to
// /api/upload as the raw body, where the server holds it; the control's "upload" event then
// hands it over (checked there). A file larger than the limit is not sent (only its size, so
// the server can say why it refused it).
import { registerKind } from '../registry.js';
import { app, sendEvent, sessionEnded } from '../runtime.js';

const seen = new Map();  // control id -> last request shown
const TEXT = { ok: ['Upload', 'تحميل'], cancel: ['Cancel', 'إلغاء'] };

async function send(ctl, file) {
  const big = file.size > (ctl.props.maxSize || Infinity);
  const q = new URLSearchParams({ control: ctl.id, name: file.name, size: file.size });
  const res = await fetch('/api/upload?' + q, {
    method: 'POST',
    headers: { 'X-Torvane-Session': app.session, 'X-Torvane-Token': app.token, 'Content-Type': 'application/octet-stream' },
    body: big ? new Blob([]) : file,
    credentials: 'same-origin',
  });
  const reply = await res.json().catch(() => null);
  if (reply && reply.reload) sessionEnded(reply);
  else if (reply && reply.upload && app.controls.get(ctl.id) === ctl) sendEvent(ctl, 'upload', { upload: reply.upload });
}

function openDialog(ctl) {
  const rtl = app.rtl;
  const mask = document.createElement('div');
  mask.className = 'tv-dialog-mask';
  mask.style.zIndex = 100000;
  const box = document.createElement('div');
  box.className = 'tv-dialog tv-upload-dialog';
  box.dir = rtl ? 'rtl' : 'ltr';
  const bar = document.createElement('div');
  bar.className = 'tv-caption';
  bar.textContent = ctl.props.title || '';
  const body = document.createElement('div');
  body.className = 'tv-dialog-body';
  const input = document.createElement('input');
  input.type = 'file';
  input.className = 'tv-upload-input';
  if (ctl.props.filter) input.accept = ctl.props.filter;
  body.append(input);
  const row = document.createElement('div');
  row.className = 'tv-dialog-buttons';
  const button = (key, result) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.result = result;
    b.textContent = TEXT[key][rtl ? 1 : 0];
    row.append(b);
    return b;
  };
  const ok = button('ok', 1);
  const cancel = button('cancel', 2);
  ok.disabled = true;
  input.addEventListener('change', () => (ok.disabled = !input.files.length));
  const close = () => mask.remove();
  cancel.addEventListener('click', close);
  ok.addEventListener('click', () => {
    const file = input.files[0];
    close();
    if (file) send(ctl, file);
  });
  box.append(bar, body, row);
  mask.append(box);
  document.body.append(mask);
}

registerKind('fileupload', {
  nonVisual: true,
  create: () => document.createElement('span'),
  update(ctl, p) {
    if (!('request' in p)) return;
    const last = seen.get(ctl.id) || 0;
    seen.set(ctl.id, p.request);
    if (p.request > last) openDialog(ctl);
  },
});

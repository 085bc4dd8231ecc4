// Message boxes, confirmations, text prompts and the blocking questions of the server.
// Each is modal: it sits above every window and the busy mask until it is answered.
const LABELS = {
  1: ['OK', 'موافق'], 2: ['Cancel', 'إلغاء'], 3: ['Abort', 'إنهاء'], 4: ['Retry', 'إعادة'],
  5: ['Ignore', 'تجاهل'], 6: ['Yes', 'نعم'], 7: ['No', 'لا'],
};
const ICONS = { error: '\u2716', warning: '!', info: 'i', question: '?' };

let depth = 0;

// Shows a box and resolves with { result, text } once a button is chosen, or with the last
// button once `closeWhen` settles (a question the server withdrew).
export function showBox({ title = '', text = '', icon = 'info', buttons = [1], def, rtl = false, input = null, closeWhen = null }) {
  return new Promise((resolve) => {
    const overlay = document.createElement('div');
    overlay.className = 'tv-dialog-mask';
    overlay.style.zIndex = 100000 + depth++;
    const box = document.createElement('div');
    box.className = 'tv-dialog tv-dialog-' + icon;
    box.dir = rtl ? 'rtl' : 'ltr';
    box.setAttribute('role', 'dialog');
    const bar = document.createElement('div');
    bar.className = 'tv-caption';
    bar.textContent = title;
    const body = document.createElement('div');
    body.className = 'tv-dialog-body';
    const ic = document.createElement('div');
    ic.className = 'tv-dialog-icon';
    ic.textContent = ICONS[icon] || '';
    ic.hidden = !ICONS[icon];
    const msg = document.createElement('div');
    msg.className = 'tv-dialog-text';
    msg.textContent = text;
    body.append(ic, msg);
    let field = null;
    if (input !== null) {
      field = document.createElement('input');
      field.className = 'tv-dialog-input';
      field.value = input;
      msg.append(field);
    }
    const row = document.createElement('div');
    row.className = 'tv-dialog-buttons';
    const fallback = buttons[buttons.length - 1];
    let closed = false;
    const done = (result) => {
      if (closed) return;
      closed = true;
      overlay.remove();
      depth--;
      document.removeEventListener('keydown', keys, true);
      resolve({ result, text: field ? field.value : '' });
    };
    let focus = null;
    for (const code of buttons) {
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.result = code;
      b.textContent = (LABELS[code] || [String(code)])[rtl ? 1 : 0];
      b.addEventListener('click', () => done(code));
      if (code === (def ?? buttons[0])) {
        b.classList.add('tv-default');
        focus = b;
      }
      row.append(b);
    }
    const keys = (e) => {
      if (overlay.style.zIndex != 100000 + depth - 1) return;  // only the topmost box
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        done(fallback);
      } else if (e.key === 'Enter' && document.activeElement === field) {
        e.preventDefault();
        done(def ?? buttons[0]);
      }
    };
    document.addEventListener('keydown', keys, true);
    box.append(bar, body, row);
    overlay.append(box);
    document.body.append(overlay);
    (field || focus || row.firstChild).focus();
    if (closeWhen) closeWhen.then(() => done(fallback), () => done(fallback));
  });
}

// Grid over a dataset. Only the rows in view are in the page (virtual scrolling); rows come
// from the server in pages of the current data version, the page around the current row
// with every update. Clicks and arrow keys move the current row at once and tell the server;
// typing, F2 or Enter opens an editor in the cell, whose text goes back on Enter (posting
// the record), Tab, leaving the cell or a window key (F3, Ctrl+S); Escape closes the editor, a
// second one cancels the record's changes. The first key typed into a cell of a record being
// browsed sends `edit`, so that the window's Save enables at once and one press of it stores
// what the editor holds. A cell the server says cannot be edited takes no typing, and an open
// editor on it closes. A cell whose text the server refused is drawn red until it is typed again.
import { registerKind } from '../registry.js';
import { app, sendEvent, wants, postRetrying, sessionEnded, whenIdle, startEdit } from '../runtime.js';
import { formOf } from '../controls.js';
import { FINGER, coarsePointer } from '../layout.js';

const PAGE = 100;
const SPARE = 8;          // rows drawn above and below the view
const SELECT_DELAY = 120; // key repeat: tell the server once the cursor rests

const div = (cls) => {
  const d = document.createElement('div');
  if (cls) d.className = cls;
  return d;
};
const rowHeight = (ctl) => Math.max(ctl.props.rowHeight || 24, coarsePointer() ? FINGER : 0);
const rtlOf = (ctl) => !!(formOf(ctl) && formOf(ctl).props.rtl);
const cols = (ctl) => (ctl.props.columns || []).map((c, i) => ({ ...c, index: i })).filter((c) => c.visible !== false);
// The row already runs right to left in Arabic, so text starts at the row's start in both
// languages; figures stay at the right.
const cellAlign = (a, rtl) => (a === 'center' ? 'center' : a === 'right' && !rtl ? 'flex-end' : 'flex-start');

function resetCache(ctl) {
  ctl.cache = new Map();
  ctl.cacheVersion = ctl.props.version;
  ctl.asked = new Set();
}

function merge(ctl, page) {
  if (!page || page.version !== ctl.props.version) return;
  if (ctl.cacheVersion !== ctl.props.version) resetCache(ctl);
  page.cells.forEach((cells, i) => ctl.cache.set(page.from + i, cells));
}

async function fetchRows(ctl, from) {
  const key = ctl.props.version + ':' + from;
  if (ctl.asked.has(key)) return;
  ctl.asked.add(key);
  const form = formOf(ctl);
  // Outside the busy queue: scrolling must not wait for a mask or block the user. Without a
  // sequence number, so it never counts as a newer event than one still on its way (and a
  // page fetched twice does no harm).
  const reply = await postRetrying('/api/event', {
    seq: 0, type: 'rows', form: form ? form.id : 0, control: ctl.id, args: { from, count: PAGE }, values: {},
  });
  if (!reply) return;
  if (reply.reload) return sessionEnded(reply);
  if (reply.commands) app.runCommands(reply.commands);
  if (reply.prompt) ctl.asked.delete(key);  // a question was waiting: the page comes later
}

function buildHeader(ctl) {
  const rtl = rtlOf(ctl);
  ctl.headRow.replaceChildren();
  let total = 0;
  for (const c of cols(ctl)) {
    const h = div('tv-grid-title');
    h.textContent = c.title || '';
    h.style.width = c.width + 'px';
    h.style.justifyContent = cellAlign(c.align, rtl);
    if (c.titleColor) h.style.background = c.titleColor;
    if (c.titleFontColor) h.style.color = c.titleFontColor;
    ctl.headRow.append(h);
    total += c.width;
  }
  ctl.total = total;
  ctl.headRow.style.width = total + 'px';
}

function render(ctl) {
  const rh = rowHeight(ctl);
  const count = ctl.props.rowCount || 0;
  ctl.spacer.style.height = count * rh + 'px';
  ctl.spacer.style.width = (ctl.total || 0) + 'px';
  const top = ctl.body.scrollTop;
  const first = Math.max(0, Math.floor(top / rh) - SPARE);
  const last = Math.min(count, Math.ceil((top + ctl.body.clientHeight) / rh) + SPARE);
  const rtl = rtlOf(ctl);
  const columns = cols(ctl);
  const frag = document.createDocumentFragment();
  const missing = new Set();
  for (let r = first; r < last; r++) {
    const cells = ctl.cache.get(r);
    if (!cells) missing.add(Math.floor(r / PAGE) * PAGE);
    const row = div('tv-grid-row');
    row.dataset.row = r;
    row.style.top = r * rh + 'px';
    row.style.height = rh + 'px';
    row.style.width = (ctl.total || 0) + 'px';
    if (r === ctl.row) row.classList.add('tv-current');
    for (const c of columns) {
      const cell = div('tv-grid-cell');
      cell.dataset.col = c.index;
      cell.style.width = c.width + 'px';
      cell.style.justifyContent = cellAlign(c.align, rtl);
      if (c.check) cell.classList.add('tv-check');
      if (c.color) cell.style.background = c.color;
      if (c.fontColor) cell.style.color = c.fontColor;
      if (r === ctl.row && c.index === ctl.col) cell.classList.add('tv-current-cell');
      if (r === ctl.props.row && c.index === ctl.props.refusedCol) cell.classList.add('tv-refused');
      cell.textContent = cells ? cells[c.index] : '';
      row.append(cell);
    }
    frag.append(row);
  }
  ctl.rows.replaceChildren(frag);  // the editor lives beside the rows, so it keeps the focus
  ctl.editor.classList.toggle('tv-refused', ctl.editing && ctl.editRow === ctl.props.row && ctl.editCol === ctl.props.refusedCol);
  if (ctl.editing) placeEditor(ctl);
  for (const from of missing) fetchRows(ctl, from);
}

function scheduleRender(ctl) {
  if (ctl.frame) return;
  ctl.frame = requestAnimationFrame(() => {
    ctl.frame = 0;
    if (app.controls.get(ctl.id) === ctl) render(ctl);
  });
}

function ensureVisible(ctl) {
  const rh = rowHeight(ctl);
  const b = ctl.body;
  const y = ctl.row * rh;
  if (y < b.scrollTop) b.scrollTop = y;
  else if (y + rh > b.scrollTop + b.clientHeight) b.scrollTop = y + rh - b.clientHeight;
}

function editable(ctl, colIndex) {
  const c = (ctl.props.columns || [])[colIndex];
  // Check-mark cells are not typed into: the form decides what a double click or Space does.
  return !!c && !ctl.props.readOnly && !c.readOnly && !c.check && c.visible !== false && ctl.row >= 0;
}

// Moves the current cell here at once; the server learns it when the cursor rests.
function moveTo(ctl, row, col, now) {
  const count = ctl.props.rowCount || 0;
  if (!count) return;
  ctl.row = Math.max(0, Math.min(count - 1, row));
  if (col !== undefined && col >= 0) ctl.col = col;
  ensureVisible(ctl);
  render(ctl);
  clearTimeout(ctl.selectTimer);
  ctl.tick++;
  const send = () => {
    ctl.selectTimer = 0;
    sendEvent(ctl, 'select', { row: ctl.row, col: ctl.col, tick: ctl.tick });
  };
  if (now) send();
  else ctl.selectTimer = setTimeout(send, SELECT_DELAY);
}

function stepCol(ctl, dir) {
  const visible = cols(ctl).map((c) => c.index);
  const at = visible.indexOf(ctl.col);
  const next = visible[Math.max(0, Math.min(visible.length - 1, (at < 0 ? 0 : at) + dir))];
  return next === undefined ? ctl.col : next;
}

function placeEditor(ctl) {
  const rowEl = ctl.rows.querySelector(`[data-row="${ctl.editRow}"]`);
  const cellEl = rowEl && rowEl.querySelector(`[data-col="${ctl.editCol}"]`);
  if (!cellEl) {
    ctl.editor.style.display = 'none';
    return;
  }
  const e = ctl.editor;
  e.style.display = '';
  e.style.left = cellEl.offsetLeft + 'px';
  e.style.top = rowEl.offsetTop + 'px';
  e.style.width = cellEl.offsetWidth + 'px';
  e.style.height = rowEl.offsetHeight + 'px';
}

// Tells the server a cursor move still waiting for the key repeat to rest, so that what
// follows (an edit, a key the form acts on) finds the row the user sees.
function flushSelect(ctl) {
  if (!ctl.selectTimer) return;
  clearTimeout(ctl.selectTimer);
  ctl.selectTimer = 0;
  sendEvent(ctl, 'select', { row: ctl.row, col: ctl.col, tick: ctl.tick });
}

// The first key typed into the editor: the server puts the record into edit state.
function typedIntoEditor(ctl) {
  if (ctl.editing && !ctl.editAsked && ctl.props.state === 'browse') {
    ctl.editAsked = true;
    startEdit(ctl, { row: ctl.editRow, col: ctl.editCol });
  }
}

function openEditor(ctl, initial) {
  if (!editable(ctl, ctl.col)) return false;
  flushSelect(ctl);
  ctl.editing = true;
  ctl.editAsked = false;
  ctl.editRow = ctl.row;
  ctl.editCol = ctl.col;
  const sameRow = ctl.row === ctl.props.row && ctl.props.editText;
  ctl.layer.append(ctl.editor);  // only while editing: focusing the grid must find no input
  ctl.editStart = sameRow ? ctl.props.editText[ctl.col] : (ctl.cache.get(ctl.row) || [])[ctl.col] || '';
  ctl.editor.value = initial !== undefined ? initial : ctl.editStart;
  render(ctl);
  ctl.editor.focus();
  if (initial === undefined) ctl.editor.select();
  else typedIntoEditor(ctl);
  return true;
}

// Typing on a cell opens its editor with what was typed. While a request is on its way the
// keys are held and the editor opens once the replies are in, on the cell the grid then
// stands on: a reply that adds or moves to a row must not take typing meant for it elsewhere.
// A cursor move the server has not seen yet is told first: whether the row's cells take
// typing (a record may lock them) is known once its reply is in.
function typeIntoCell(ctl, key) {
  flushSelect(ctl);
  if (!app.busy && !app.queue.length && !ctl.held) return openEditor(ctl, key);
  if (!ctl.held) {
    whenIdle(() => {
      const typed = ctl.held;
      ctl.held = '';
      if (app.controls.get(ctl.id) === ctl && !ctl.editing && ctl.el.contains(document.activeElement)) openEditor(ctl, typed);
    });
  }
  ctl.held = (ctl.held || '') + key;
  return true;
}

// Closes the editor; its text goes to the server when it changed (or when posting).
function closeEditor(ctl, commit, post) {
  if (!ctl.editing) return;
  ctl.editing = false;
  const text = ctl.editor.value;
  ctl.editor.remove();
  const { editRow: row, editCol: col } = ctl;
  if (commit && (text !== ctl.editStart || post)) {
    const cells = ctl.cache.get(row);
    if (cells && !(ctl.props.columns[col] || {}).check) cells[col] = text;
    sendEvent(ctl, 'setcell', { row, col, text, post: !!post });
  }
  render(ctl);
  ctl.el.focus();
}

function cellAt(ctl, target) {
  const cell = target.closest('.tv-grid-cell');
  const row = target.closest('.tv-grid-row');
  if (!row || !ctl.rows.contains(row)) return null;
  return { row: Number(row.dataset.row), col: cell ? Number(cell.dataset.col) : ctl.col };
}

function onKey(ctl, e) {
  if (e.target === ctl.editor) return;
  const rtl = rtlOf(ctl);
  const page = Math.max(1, Math.floor(ctl.body.clientHeight / rowHeight(ctl)) - 1);
  const plain = !e.ctrlKey && !e.altKey;
  let handled = true;
  switch (e.key) {
    case 'ArrowDown': moveTo(ctl, ctl.row + 1); break;
    case 'ArrowUp': moveTo(ctl, ctl.row - 1); break;
    case 'PageDown': moveTo(ctl, ctl.row + page); break;
    case 'PageUp': moveTo(ctl, ctl.row - page); break;
    case 'Home': if (e.ctrlKey) moveTo(ctl, 0); else moveTo(ctl, ctl.row, stepCol(ctl, -1e6)); break;
    case 'End': if (e.ctrlKey) moveTo(ctl, 1e9); else moveTo(ctl, ctl.row, stepCol(ctl, 1e6)); break;
    case 'ArrowLeft': moveTo(ctl, ctl.row, stepCol(ctl, rtl ? 1 : -1)); break;
    case 'ArrowRight': moveTo(ctl, ctl.row, stepCol(ctl, rtl ? -1 : 1)); break;
    case 'F2': handled = openEditor(ctl); break;
    case 'Enter':
      if (!plain) handled = false;
      else if (ctl.props.state === 'edit' || ctl.props.state === 'insert')
        sendEvent(ctl, 'setcell', { row: ctl.row, col: ctl.col, text: (ctl.props.editText || [])[ctl.col] || '', post: true });
      else handled = openEditor(ctl);
      break;
    case 'Escape':
      if (ctl.props.state === 'edit' || ctl.props.state === 'insert') sendEvent(ctl, 'cancel');
      else handled = false;
      break;
    default:
      handled = plain && e.key.length === 1 && typeIntoCell(ctl, e.key);
  }
  if (handled) {
    e.preventDefault();
    e.stopPropagation();
  } else {
    flushSelect(ctl);  // Enter or Escape of a read-only grid goes on to its form
  }
}

// Keys the editor keeps for itself with Ctrl or Alt (copy, paste, undo, moving in its text, and
// those it handles below); other Ctrl and Alt keys and the function keys go to the window,
// after the editor's text.
const EDITOR_KEYS = new Set(['a', 'c', 'v', 'x', 'z', 'y', 'arrowleft', 'arrowright', 'home', 'end', 'backspace', 'delete',
  'enter', 'escape', 'tab', 'arrowup', 'arrowdown']);

function onEditorKey(ctl, e) {
  const fkey = /^F\d{1,2}$/.test(e.key);
  const special = fkey || e.ctrlKey || e.altKey;
  const altGr = e.ctrlKey && e.altKey && e.key.length === 1;  // a character of the keyboard's third level
  const combo = (e.ctrlKey || e.altKey) && !altGr && !['Control', 'Alt', 'Shift'].includes(e.key);
  if (fkey || (combo && !EDITOR_KEYS.has(e.key.toLowerCase()))) {
    // A window key (Save, Find) acts on what the editor holds: its text goes first.
    closeEditor(ctl, true, false);
    return;
  }
  if (e.key === 'Enter') {
    closeEditor(ctl, true, true);
  } else if (e.key === 'Escape') {
    closeEditor(ctl, false);
  } else if (e.key === 'Tab') {
    closeEditor(ctl, true, false);
    moveTo(ctl, ctl.row, stepCol(ctl, e.shiftKey ? -1 : 1), true);
  } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    closeEditor(ctl, true, false);
    moveTo(ctl, ctl.row + (e.key === 'ArrowDown' ? 1 : -1), undefined, true);
  } else {
    if (!special) e.stopPropagation();  // typing belongs to the editor
    return;
  }
  e.preventDefault();
  e.stopPropagation();
}

registerKind('dbgrid', {
  ownClick: true,
  create(ctl) {
    const el = div();
    el.tabIndex = 0;
    ctl.head = div('tv-grid-head');
    ctl.headRow = div('tv-grid-headrow');
    ctl.head.append(ctl.headRow);
    ctl.body = div('tv-grid-body');
    ctl.spacer = div('tv-grid-spacer');
    ctl.layer = div('tv-grid-layer');
    ctl.rows = div('tv-grid-layer');
    ctl.spacer.append(ctl.layer);
    ctl.body.append(ctl.spacer);
    ctl.editor = document.createElement('input');
    ctl.editor.className = 'tv-grid-editor';
    ctl.editor.autocomplete = 'off';
    ctl.editor.spellcheck = false;
    ctl.layer.append(ctl.rows);
    el.append(ctl.head, ctl.body);
    ctl.row = -1;
    ctl.col = 0;
    ctl.tick = 0;  // the client's last move; the server echoes the last one it has seen
    ctl.cache = new Map();
    ctl.asked = new Set();
    ctl.body.addEventListener('scroll', () => {
      ctl.head.scrollLeft = ctl.body.scrollLeft;
      scheduleRender(ctl);
    });
    ctl.layer.addEventListener('mousedown', (e) => {
      const at = cellAt(ctl, e.target);
      if (!at || e.target === ctl.editor || e.button !== 0) return;
      // The second press on the same row is a double click. The browser's own dblclick never
      // comes: the rows are drawn anew under the pointer at the first press.
      const double = e.detail === 2 && ctl.pressed && ctl.pressed.row === at.row;
      ctl.pressed = at;
      if (ctl.editing) closeEditor(ctl, true, false);
      e.preventDefault();
      el.focus();
      ctl.row = at.row;
      ctl.col = at.col;
      clearTimeout(ctl.selectTimer);
      ctl.selectTimer = 0;
      render(ctl);
      sendEvent(ctl, 'click', { ...at, tick: ++ctl.tick });
      if (!double) return;
      if (wants(ctl, 'dblclick')) sendEvent(ctl, 'dblclick', at);
      else openEditor(ctl);
    });
    el.addEventListener('keydown', (e) => onKey(ctl, e));
    ctl.editor.addEventListener('keydown', (e) => onEditorKey(ctl, e));
    ctl.editor.addEventListener('input', () => typedIntoEditor(ctl));
    el.addEventListener('focusout', (e) => {
      if (el.contains(e.relatedTarget)) return;
      if (ctl.editing) closeEditor(ctl, true, false);
      if (wants(ctl, 'exit')) sendEvent(ctl, 'exit');
    });
    ctl.resizeObserver = new ResizeObserver(() => scheduleRender(ctl));
    ctl.resizeObserver.observe(ctl.body);
    return el;
  },
  update(ctl, p) {
    if ('columns' in p) buildHeader(ctl);
    if (ctl.cacheVersion !== ctl.props.version) resetCache(ctl);
    merge(ctl, p.window);
    merge(ctl, p.page);
    // The server's cursor counts once it has seen the client's last move.
    const settled = !ctl.selectTimer && (ctl.props.tick || 0) >= ctl.tick && !ctl.editing;
    if (settled && 'row' in p) {
      const moved = p.row !== ctl.row;
      ctl.row = p.row;
      ctl.col = ctl.props.col;
      if (moved) ensureVisible(ctl);
    }
    ctl.el.classList.toggle('tv-grid-editing', ctl.props.state === 'edit' || ctl.props.state === 'insert');
    // The cell being typed into takes no typing any more (its record refused the edit, or locks
    // it): the editor closes and its text is dropped; the cell shows the data.
    if (ctl.editing && ctl.editRow === ctl.props.row && !editable(ctl, ctl.editCol)) closeEditor(ctl, false);
    scheduleRender(ctl);
  },
  dispose(ctl) {
    clearTimeout(ctl.selectTimer);
    ctl.resizeObserver.disconnect();
    if (ctl.frame) cancelAnimationFrame(ctl.frame);
  },
});

// Pointer events of every control: mouse down, move (at most every MOVE_GAP ms, and never
// while another event is in flight), up, enter and leave, with the button and the position
// inside the control. A control with a drag grid follows a left-button drag, snapping to the
// grid, and its release carries the new position.
// A finger works as the mouse does on controls that take pointer events: a tap is a left
// click, a finger moved at once drags, and a finger held still for LONG_PRESS_MS is the
// right button (the table menu of a tile). What a finger drags does not pan the page.
import { app, wants, sendEvent, effectivelyEnabled } from './runtime.js';

const MOVE_GAP = 40;
const LONG_PRESS_MS = 500;
const SLOP = 8;  // px a finger may wander and still be held still

function args(ctl, e, button = e.button) {
  const r = ctl.el.getBoundingClientRect();
  return { button, x: Math.round(e.clientX - r.left), y: Math.round(e.clientY - r.top),
    shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey };
}

const MOVE = { mouse: 'mousemove', touch: 'pointermove' };
const UP = { mouse: 'mouseup', touch: 'pointerup' };

// Follows a drag from its start event e: mouse events for the mouse, pointer events of the one
// finger for touch. Returns the follower of moves.
function startDrag(ctl, e, via = 'mouse') {
  e.preventDefault();
  const grid = ctl.props.dragGrid;
  const s = ctl.el.style;
  const mirrored = s.right !== '' && s.left === '';  // placed from the right edge
  const x0 = e.clientX, y0 = e.clientY;
  const left0 = ctl.props.left, top0 = ctl.props.top;
  const snap = (v) => Math.trunc(v / grid) * grid;
  let moved = false;
  const same = (m) => via === 'mouse' || m.pointerId === e.pointerId;
  ctl.dragging = true;
  const move = (m) => {
    if (!same(m)) return;
    const dx = (m.clientX - x0) * (mirrored ? -1 : 1), dy = m.clientY - y0;
    if (!moved && Math.abs(dx) + Math.abs(dy) < 3) return;
    moved = true;
    ctl.dragTo = { left: snap(left0 + dx), top: snap(top0 + dy) };
    if (mirrored) s.right = ctl.dragTo.left + 'px';
    else s.left = ctl.dragTo.left + 'px';
    s.top = ctl.dragTo.top + 'px';
  };
  const up = (u) => {
    if (!same(u)) return;
    window.removeEventListener(MOVE[via], move);
    window.removeEventListener(UP[via], up);
    if (via === 'touch') window.removeEventListener('pointercancel', up);
    ctl.dragging = false;
    if (app.controls.get(ctl.id) !== ctl) return;
    const a = args(ctl, u, 0);
    if (moved && ctl.dragTo) {
      Object.assign(a, ctl.dragTo);
      ctl.props.left = a.left;
      ctl.props.top = a.top;
      sendEvent(ctl, 'mouseup', a);
    } else if (wants(ctl, 'mouseup')) {
      sendEvent(ctl, 'mouseup', a);
    }
  };
  window.addEventListener(MOVE[via], move);
  window.addEventListener(UP[via], up);
  if (via === 'touch') window.addEventListener('pointercancel', up);
  return move;
}

// A control that takes the mouse's buttons takes a finger in their place.
const takesFinger = (ctl) => !!ctl.props.dragGrid || wants(ctl, 'mousedown') || wants(ctl, 'mouseup');

// The release of a long press may still give the pressed control a click: swallowed, until
// the next touch.
let heldEl = null;
window.addEventListener('pointerdown', () => { heldEl = null; }, true);
window.addEventListener('click', (e) => {
  if (heldEl && heldEl.contains(e.target)) {
    e.stopPropagation();
    e.preventDefault();
  }
}, true);

function touchStart(ctl, e, live) {
  // The browser makes no mouse events of this touch: it is played here.
  e.preventDefault();
  const start = e;
  let state = 'wait';  // wait, drag, held, done
  const finish = () => {
    clearTimeout(timer);
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    window.removeEventListener('pointercancel', cancel);
  };
  const timer = setTimeout(() => {
    if (state !== 'wait' || !live()) return;
    state = 'held';
    finish();
    heldEl = ctl.el;
    if (wants(ctl, 'mousedown')) sendEvent(ctl, 'mousedown', args(ctl, start, 2));
    if (wants(ctl, 'mouseup')) sendEvent(ctl, 'mouseup', args(ctl, start, 2));
  }, LONG_PRESS_MS);
  const move = (m) => {
    if (m.pointerId !== start.pointerId || state !== 'wait') return;
    if (Math.abs(m.clientX - start.clientX) + Math.abs(m.clientY - start.clientY) < SLOP) return;
    state = 'drag';
    finish();
    if (!live()) return;
    if (wants(ctl, 'mousedown')) sendEvent(ctl, 'mousedown', args(ctl, start, 0));
    if (ctl.props.dragGrid) startDrag(ctl, start, 'touch')(m);  // the finger already travelled
  };
  const up = (u) => {
    if (u.pointerId !== start.pointerId || state !== 'wait') return;
    state = 'done';
    finish();
    if (!live()) return;
    if (wants(ctl, 'mousedown')) sendEvent(ctl, 'mousedown', args(ctl, start, 0));
    if (wants(ctl, 'mouseup')) sendEvent(ctl, 'mouseup', args(ctl, u, 0));
  };
  const cancel = (c) => {
    if (c.pointerId !== start.pointerId) return;
    state = 'done';
    finish();
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', up);
  window.addEventListener('pointercancel', cancel);
}

export function attachPointer(ctl) {
  const el = ctl.el;
  const own = (e) => e.target.closest('.tv-ctl') === el;
  const live = () => app.controls.get(ctl.id) === ctl && effectivelyEnabled(ctl);
  el.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' || !e.isPrimary || !own(e) || !live() || !takesFinger(ctl)) return;
    touchStart(ctl, e, live);
  });
  el.addEventListener('mousedown', (e) => {
    if (!own(e) || !live()) return;
    if (ctl.props.dragGrid && e.button === 0) startDrag(ctl, e);
    if (wants(ctl, 'mousedown')) sendEvent(ctl, 'mousedown', args(ctl, e));
  });
  el.addEventListener('mouseup', (e) => {
    if (!own(e) || ctl.dragging || !live()) return;
    if (wants(ctl, 'mouseup')) sendEvent(ctl, 'mouseup', args(ctl, e));
  });
  el.addEventListener('mousemove', (e) => {
    if (!wants(ctl, 'mousemove') || ctl.dragging || !own(e) || app.busy || !live()) return;
    const now = performance.now();
    if (now - (ctl.lastMove || 0) < MOVE_GAP) return;
    ctl.lastMove = now;
    sendEvent(ctl, 'mousemove', args(ctl, e));
  });
  // Only a mouse hovers: the browser also plays enter and leave after a finger is lifted,
  // which would open the hint of a tile beside the menu a long press opened.
  el.addEventListener('pointerenter', (e) => {
    if (e.pointerType === 'mouse' && wants(ctl, 'mouseenter') && live()) sendEvent(ctl, 'mouseenter', {});
  });
  el.addEventListener('pointerleave', (e) => {
    if (e.pointerType === 'mouse' && wants(ctl, 'mouseleave') && live()) sendEvent(ctl, 'mouseleave', {});
  });
}

// A control dragged by a finger does not pan the page under it.
export function fingerStyle(ctl) {
  ctl.el.classList.toggle('tv-draggable', !!ctl.props.dragGrid);
}

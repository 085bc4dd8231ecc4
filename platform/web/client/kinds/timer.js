// A timer ticks while it is enabled and its form is open; a tick is skipped while another
// request of the session is in flight.
import { registerKind } from '../registry.js';
import { app, sendEvent, wants } from '../runtime.js';

function restart(ctl) {
  clearInterval(ctl.handle);
  ctl.handle = 0;
  const p = ctl.props;
  if (p.enabled === false || !wants(ctl, 'timer') || !(p.interval > 0)) return;
  ctl.handle = setInterval(() => {
    if (!app.busy && app.controls.get(ctl.id) === ctl) sendEvent(ctl, 'timer');
  }, p.interval);
}

registerKind('timer', {
  nonVisual: true,
  create: () => document.createElement('span'),
  update: restart,
  dispose(ctl) {
    clearInterval(ctl.handle);
  },
});

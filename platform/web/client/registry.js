// One renderer per control kind. A renderer is an object:
//   create(ctl)          -> the control's root element (ctl.content: where children go)
//   update(ctl, props)   applies kind-specific props (only those present are changed)
//   value(ctl)           the value sent to the server for an input control
//   container            true when children are laid out inside ctl.content
//   nonVisual            true for timers and menus (not laid out)
const kinds = new Map();

export function registerKind(name, renderer) {
  kinds.set(name, renderer);
}

export function rendererOf(kind) {
  return kinds.get(kind) || kinds.get('panel');
}

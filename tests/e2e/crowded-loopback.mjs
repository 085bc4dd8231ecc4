// A busy machine's other programs: listeners on most ports of the ephemeral range and
// connections between them, all on loopback addresses 127.81.0.x, held until stopped. The
// browser tests run beside it must still start their servers. Run it in a network namespace of
// its own, so that it crowds nobody else's ports:
//   unshare -n sh -c 'ip link set lo up; node crowded-loopback.mjs & sleep 5; node --test ./*.test.mjs'
// Arguments: the share of the range held (0.5) and the connections (1500).
import fs from 'node:fs';
import net from 'node:net';

const share = Number(process.argv[2] || 0.5);
const connections = Number(process.argv[3] || 1500);
const [low, high] = fs.readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/).map(Number);
const address = (n) => `127.81.0.${1 + (n % 250)}`;

const listen = (port) => new Promise((resolve) => {
  const s = net.createServer((c) => c.on('error', () => {}));
  s.on('error', () => resolve(null));
  s.listen(port, address(port), () => resolve(s));
});

const held = [];
for (let port = low; port <= high; port++) {
  if (((port * 2654435761) >>> 0) / 2 ** 32 >= share) continue;  // spread evenly, odd and even
  const s = await listen(port);
  if (s) held.push(port);
}
const open = [];
for (let i = 0; i < connections && held.length; i++) {
  const port = held[(i * 7919) % held.length];
  const c = net.connect({ host: address(port), port, localAddress: address(i + 7) });
  c.on('error', () => {});
  open.push(c);
}
console.log(`holding ${held.length} listeners of ports ${low}-${high} and ${open.length} connections on 127.81.0.x`);
setInterval(() => {}, 1 << 30);

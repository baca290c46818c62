// The page's service worker: it keeps every file of one version of the game, so the page opens
// and plays without the network, and it hands over to a newer version only when the page asks.
const VERSION = '@VERSION@';
const FILES = @FILES@;

// The caches of this copy of the game are named after its folder, so two copies on one host
// never delete each other's files.
const PREFIX = 'holdout ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  // Every file from the server, never from the browser's HTTP cache: one version, whole.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page asks for the waiting version once the player has tapped the notice.
self.addEventListener('message', (event) => {
  if (event.data === 'update') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  // The page itself under any query (?seed=, ?dev) is the one kept index.html.
  const page = request.mode === 'navigate' && (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html');
  if (request.mode === 'navigate' && !page) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(page ? 'index.html' : request))
    .then((hit) => hit || fetch(request)));
});

// @vitest-environment node
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { expect, it } from 'vitest'
import { RELAY_HOSTS } from '../src/startup/relay'

// The page decides what to relay and the host decides what it allows: both must name the same
// domains in the same order, or relayed requests fail (or pass) on one side only.
it('names the same relay domains as the host', () => {
  const header = readFileSync(fileURLToPath(new URL('../../app/RelayHosts.h', import.meta.url)), 'utf8')
  const list = /RELAY_HOSTS\s*=\s*\{([^}]*)\}/.exec(header)
  expect(list, 'RELAY_HOSTS in app/RelayHosts.h').not.toBeNull()
  const hostDomains = Array.from(list![1].matchAll(/"([^"]*)"/g), (m) => m[1])
  expect(RELAY_HOSTS).toEqual(hostDomains)
})

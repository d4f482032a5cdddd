import { afterEach, describe, expect, it } from 'vitest'
import {
  LANGUAGE_CODES,
  LANGUAGES,
  MORE_LANGUAGES,
  currentLang,
  detectSystemLanguage,
  loadMessageTable,
  setLanguage,
  toBcp47,
  translate,
  translateMessage,
  type MessageTable,
} from '../src/i18n'
import { invoke } from '../src/bridge/hostBridge'
import { fakeBridge } from './fakeBridge'

// Every table, as the page loads them one by one.
const MESSAGES: Record<string, MessageTable> = Object.fromEntries(
  await Promise.all(LANGUAGE_CODES.map(async (code) => [code, await loadMessageTable(code)])),
)
const en = MESSAGES.en
const placeholders = (text: string) => [...text.matchAll(/\{[A-Za-z]+\}/g)].map((m) => m[0]).sort()
const htmlTags = (text: string) => [...text.matchAll(/<\/?[a-z]+>/g)].map((m) => m[0])

afterEach(() => setLanguage('en'))

// prettier-ignore
const CATALOGUE_ORDER = [
  'zh_CN', 'zh_TW', 'en', 'ja', 'ko', 'de', 'fr', 'es', 'pt_BR', 'pt', 'ru', 'uk', 'it', 'pl', 'vi', 'tr', 'th',
  'hi', 'id', 'nl', 'sv', 'da', 'fi', 'cs', 'el', 'he', 'ro', 'ar', 'bn', 'ta', 'te', 'ur', 'jv', 'pa',
]

describe('message tables', () => {
  it('hold the 34 languages in catalogue order, and every table is offered under its own name', () => {
    expect(Object.keys(MESSAGES)).toEqual(CATALOGUE_ORDER)
    const offered = [...LANGUAGES, ...MORE_LANGUAGES]
    expect(offered.map(({ code }) => code).sort()).toEqual([...CATALOGUE_ORDER].sort())
    for (const { code, label } of offered) expect(label, code).not.toBe(code)
  })

  it.each(Object.keys(MESSAGES).filter((code) => code !== 'en'))(
    '%s has every English key, in order, with the same placeholders, markup and answer lines',
    (code) => {
      const table = MESSAGES[code]
      expect(Object.keys(table)).toEqual(Object.keys(en))
      for (const key of Object.keys(en)) {
        expect(table[key].trim(), key).not.toBe('')
        expect(placeholders(table[key]), key).toEqual(placeholders(en[key]))
        expect(htmlTags(table[key]), key).toEqual(htmlTags(en[key]))
      }
      // The FAQ answers are shown with their line breaks, so a lost one runs two lines together.
      for (const key of Object.keys(en).filter((k) => k.startsWith('help.faq.') && k.endsWith('.a'))) {
        expect(table[key].split('\n').length, key).toBe(en[key].split('\n').length)
      }
    },
  )
})

describe('translate', () => {
  it('fills placeholders in record order, so a value may carry a later placeholder', () => {
    expect(translate('drawer.step2.tip', { name: '{count}', count: 3 })).toBe('3 · 3 selected in this server')
  })

  it('keeps unfilled placeholders, ignores unused values and shows unknown keys as themselves', () => {
    expect(translate('drawer.step2.tip', { count: 2, unused: 'x' })).toBe(
      '{name} · 2 selected in this server',
    )
    // @ts-expect-error: a key missing from the English table is refused when the page is built
    expect(translate('no.such.key')).toBe('no.such.key')
  })

  it('answers in the chosen language, also one that is never offered, and English for an unknown code', async () => {
    await setLanguage('uk')
    expect(currentLang.value).toBe('uk')
    expect(translate('nav.home')).toBe(MESSAGES.uk['nav.home'])
    expect(translate('nav.home')).not.toBe('Home')
    await setLanguage('no_such_language')
    expect(currentLang.value).toBe('en')
    expect(translate('nav.home')).toBe('Home')
  })
})

describe('toBcp47', () => {
  it.each([
    ['zh_CN', 'zh-CN'],
    ['zh_TW', 'zh-TW'],
    ['pt_BR', 'pt-BR'],
    ['de', 'de'],
    ['uk', 'uk'],
  ])('%s → %s', (code, tag) => expect(toBcp47(code)).toBe(tag))
})

describe('detectSystemLanguage', () => {
  it.each([
    ['zh-Hant-HK', 'zh_TW'],
    ['zh-HK', 'zh_TW'],
    ['zh-MO', 'zh_TW'],
    ['zh-TW', 'zh_TW'],
    ['zh_tw', 'zh_TW'],
    ['zh', 'zh_CN'],
    ['zh-CN', 'zh_CN'],
    ['zh-SG', 'zh_CN'],
    ['zh-Hans-CN', 'zh_CN'],
    ['pt-BR', 'pt_BR'],
    ['pt-PT', 'pt'],
    ['pt', 'pt'],
    ['en-GB', 'en'],
    ['en-US', 'en'],
    ['en', 'en'],
    ['de-AT', 'de'],
    ['es-419', 'es'],
    ['  ja-JP ', 'ja'],
    ['uk-UA', 'en'],
    ['nb-NO', 'en'],
    ['', 'en'],
    ['   ', 'en'],
  ])('%j → %s', (tag, code) => expect(detectSystemLanguage(tag)).toBe(code))
})

describe('translateMessage', () => {
  // A resolution warning as the host sends it: a channel that Discord refused, with the refusal as its reason.
  const refused = {
    id: 'resolve.channelUnreachable',
    args: { id: '42', reason: { id: 'rest.forbidden', args: {} } },
  }

  it.each([
    ['zh_CN', '频道 42 无法访问：没有访问该资源的权限。'],
    ['en', 'Channel 42 cannot be reached: You do not have permission to access this resource.'],
    ['de', 'Kanal 42 ist nicht erreichbar: Sie haben keine Berechtigung für diese Ressource.'],
  ])('words an engine warning in %s', async (code, text) => {
    await setLanguage(code)
    expect(translateMessage(refused)).toBe(text)
  })

  it("fills each placeholder once and keeps those it has no value for, even the object's own names", () => {
    expect(
      translateMessage({ id: 'runner.channelProblem', args: { channel: '{problem}', problem: 'x' } }),
    ).toBe('{problem}: x')
    expect(translateMessage({ id: 'runner.channelProblem', args: { channel: 'general' } })).toBe(
      'general: {problem}',
    )
    expect(translateMessage({ id: 'runner.noMessages', args: {} })).toBe('{channel}: no messages')
    expect(translateMessage({ id: 'no.such.id' })).toBe('no.such.id')
  })
})

describe('a failed command', () => {
  const refusal = {
    ok: false,
    error: '拒绝请求非白名单域名: https://x.test/',
    errorEntry: { id: 'host.relayHostRefused', args: { url: 'https://x.test/' } },
  }

  it.each([
    ['zh_CN', '拒绝请求非白名单域名: https://x.test/'],
    ['en', 'Refused a request to a host that is not on the allow list: https://x.test/'],
    ['fr', 'Requête refusée vers un hôte hors de la liste autorisée : https://x.test/'],
  ])('rejects with its catalogue text in %s', async (code, text) => {
    setLanguage(code)
    fakeBridge(() => Promise.reject(refusal))
    await expect(invoke('open_dir', { path: '/x' })).rejects.toBe(text)
  })

  it('rejects with a text that has no catalogue entry as it stands', async () => {
    setLanguage('de')
    fakeBridge(() => Promise.reject('command no_such not found'))
    await expect(invoke('open_dir', { path: '/x' })).rejects.toBe('command no_such not found')
  })
})

import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import App from '../src/App.vue'
import { connectWithToken } from '../src/discord/connectWithToken'
import { setLanguage } from '../src/i18n'
import { useAccountStore } from '../src/stores/account'
import { useSnackbar } from '../src/stores/snackbar'
import { fakeBridge } from './fakeBridge'

beforeEach(() => {
  setActivePinia(createPinia())
})

describe('applying a connection', () => {
  const guild = { id: '1', name: 'One' }
  const channel = { id: '10', name: 'general', type: 0, guildId: '1', guildName: 'One' }

  it('fills the catalogue and empties the selection on success', async () => {
    fakeBridge(async () => ({
      ok: true,
      store: {
        token: 'tok',
        tokenType: 'bot',
        accountName: 'alice',
        accountTag: '0',
        connected: true,
        guilds: [guild],
        channels: [channel],
        selectedChannelIds: [],
      },
    }))
    const account = useAccountStore()
    account.selectedChannelIds = ['99']
    expect(await connectWithToken('  tok  ', 'bot', account)).toEqual({ ok: true })
    expect(account).toMatchObject({
      token: 'tok',
      tokenType: 'bot',
      accountName: 'alice',
      accountTag: '0',
      connected: true,
    })
    expect(account.guilds).toEqual([guild])
    expect(account.selectedChannelIds).toEqual([])
    expect(account.loadingChannels).toBe(false)
  })

  it('keeps the account written but the old catalogue when the guild list fails', async () => {
    fakeBridge(async () => ({
      ok: false,
      error: 'boom',
      store: { token: 'tok', tokenType: 'user', accountName: 'bob', accountTag: '1234', connected: false },
    }))
    const account = useAccountStore()
    account.guilds = [guild]
    expect(await connectWithToken('tok', 'user', account)).toEqual({ ok: false, error: 'boom' })
    expect(account).toMatchObject({ token: 'tok', accountName: 'bob', connected: false })
    expect(account.guilds).toEqual([guild])
  })

  it('sends nothing for a token of blanks, and says so in the chosen language', async () => {
    const invoke = fakeBridge()
    await setLanguage('zh_CN')
    expect(await connectWithToken('   ', 'user', useAccountStore())).toEqual({
      ok: false,
      error: '请输入 Token',
    })
    await setLanguage('en')
    expect(await connectWithToken('   ', 'user', useAccountStore())).toEqual({
      ok: false,
      error: 'Enter a token',
    })
    expect(invoke).not.toHaveBeenCalled()
  })
})

describe('automatic connection at start', () => {
  it('forgets a refused remembered token and says why', async () => {
    vi.useFakeTimers()
    const invoke = fakeBridge(async (name) => {
      if (name === 'load_settings') return { token: 'old-token', language: 'en' }
      if (name === 'discord_connect') return { ok: false, error: 'Token 无效或已过期。' }
      return null
    })
    const wrapper = mount(App, { global: { plugins: [createPinia()] }, attachTo: document.body })
    await vi.advanceTimersByTimeAsync(0)
    await flushPromises()
    expect(useSnackbar().state.text).toBe('Auto-connect failed: Token 无效或已过期。')
    expect(wrapper.find('[data-testid="account-chip"]').text()).toBe('Not connected')
    await vi.advanceTimersByTimeAsync(400)
    const saves = invoke.mock.calls.filter(([name]) => name === 'save_settings')
    expect((saves.at(-1)![1].data as { token: string }).token).toBe('')
    wrapper.unmount()
    vi.useRealTimers()
  })
})
